#pragma once

// The accounts a user can sign in with besides e-mail.
enum class MacLoginProvider
{
    apple,
    google,
};
