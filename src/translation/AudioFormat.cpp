#include "translation/AudioFormat.h"

const AudioFormat AudioFormat::pcm16kMono{16000, 1};
