#include "platform/MediaEngine.h"

MediaVideoSurface::~MediaVideoSurface() = default;

MediaEngine::~MediaEngine() = default;
