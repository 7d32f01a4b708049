#pragma once

class InputJsonReader;

// The answer to one batch of clearing the input history (read only): while `hasMore` is true,
// entries are left and the same clear request goes again.
struct HistoryClearResult
{
    bool hasMore = false;

    static HistoryClearResult decode(const InputJsonReader& reader);
};
