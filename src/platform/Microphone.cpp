#include "platform/Microphone.h"

Microphone::~Microphone() = default;
