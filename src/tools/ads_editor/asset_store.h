#pragma once
// Where the asset lives in a maker's project folder, and how it is read and written. The asset
// is a JSON object of its fields; paths in it are relative to the project and must stay inside
// it, since an asset may come from someone else's checkout.
#include <filesystem>
#include <optional>
#include <string>

#include "tools/ads_editor/vesk_ads_manager.h"

namespace AssetStore {

// `relative` resolved inside `project`; nullopt with `error` set when it is absolute or leads
// out of the project (through ".." or a symbolic link).
std::optional<std::filesystem::path> InProject(const std::filesystem::path& project, const std::string& relative,
                                               std::string& error);

// Whole-file read; nullopt with `error` set.
std::optional<std::string> ReadText(const std::filesystem::path& path, std::string& error);

// Writes `text` to a temporary file beside `path`, then renames it over `path`, so a failed
// write leaves the old content whole. The folder must exist already; a file or folder marked
// read-only is left alone.
bool WriteAtomically(const std::filesystem::path& path, const std::string& text, std::string& error);

// The asset's text and back. Parsing refuses a document that is not an object of the asset's
// own keys with string values (string arrays for the two house-ad arrays).
std::string ToText(const VeskAdsManager& asset);
std::optional<VeskAdsManager> FromText(const std::string& text, std::string& error);

// Reads the project's asset; a project without one gets a fresh asset, filled from its
// androidJsonfile when that can be read (`created` tells which). nullopt when the asset file
// exists but cannot be used.
std::optional<VeskAdsManager> Open(const std::filesystem::path& project, bool& created, std::string& error);
// Writes the asset, making its folder when needed.
bool Store(const std::filesystem::path& project, const VeskAdsManager& asset, std::string& error);

}  // namespace AssetStore
