#pragma once
// Explains what is wrong with an ad configuration document, one finding a problem, each naming
// the key, its value and what the game will do with it. Errors stop the document from being
// applied (the game then falls back to the shipped document, then to the built-in defaults);
// warnings are applied but do something the makers probably did not mean.
#include <cstddef>
#include <string>
#include <vector>

#include "ads/ads.h"

struct Finding {
  enum class Severity { Error, Warning };
  Severity severity;
  std::string key;    // empty for the document as a whole
  std::string value;  // as JSON text; empty with the key
  std::string consequence;
  std::size_t line = 0, column = 0;  // where reading stopped, for a document that is not JSON

  // "error: adsSwitch "abc": ..." or "error: line 3, column 7: ...".
  std::string Describe() const;
};

// Every finding of a document: reading problems first, then each key's in the record's order.
std::vector<Finding> CheckDocument(const std::string& document);
// The findings of a record that has been read, in the record's order of keys.
std::vector<Finding> CheckRecord(const Ads& record);

bool HasErrors(const std::vector<Finding>& findings);
