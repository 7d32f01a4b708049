#include "platform/Keychain.h"
