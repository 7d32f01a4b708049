/*
 * Gives the plugin interface's virtual destructor its one out-of-line definition.
 */
#include "platform/AudioInputPlugin.h"

AudioInputPlugin::~AudioInputPlugin() = default;
