// The codecs of the records described in layer.h, compiled once here.

#include "layers/layer.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(layers::Layer);
PLOVERN_JSON_CODEC(layers::Layers);
}  // namespace plovern_core::json
