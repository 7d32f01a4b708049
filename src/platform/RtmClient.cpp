#include "platform/RtmClient.h"

RtmClient::~RtmClient() = default;
