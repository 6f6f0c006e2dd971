#pragma once
// The fuzzed entry points: what each fuzz target and the regression test (tests/fuzz/) feed
// their inputs to. Each takes any bytes; a crash, a hang or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>

namespace qf::fuzz {

void AdDocument(const uint8_t* data, size_t size);   // read the ad document, apply it
void SceneFile(const uint8_t* data, size_t size);    // parse and build a scene or resource file
void AnimatorFile(const uint8_t* data, size_t size); // read a controller and a timeline, play the controller
void DriverLine(const uint8_t* data, size_t size);   // one driver line against the boot scene
void AdsCheck(const uint8_t* data, size_t size);     // the makers' tool's check of a document
void PrefsFile(const uint8_t* data, size_t size);    // the preference store opening a damaged file

}  // namespace qf::fuzz
