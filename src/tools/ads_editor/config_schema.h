#pragma once
// The JSON Schema (draft 2020-12) of the ad configuration document, made from the record's own
// fields so it cannot fall behind them: a document the schema accepts is one the game can apply
// (what `validate` warns about still applies, so the schema allows it). docs/ads-config.schema.json
// is its output (`quorbek-ads schema`).
#include <nlohmann/json.hpp>

nlohmann::ordered_json ConfigSchema();
