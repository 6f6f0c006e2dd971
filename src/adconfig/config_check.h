#pragma once
// Explains what is wrong with an ad configuration document, one finding a problem, each naming
// the key, its value, where the key stands in the document and what the game will do with it.
// Errors stop the document from being applied (the game then falls back to the shipped
// document, then to the built-in defaults); warnings are applied but do something the makers
// probably did not mean.
#include <cstddef>
#include <string>
#include <vector>

#include "adconfig/ads.h"

struct Finding {
  enum class Severity { Error, Warning };
  Severity severity;
  std::string key;          // empty for the document as a whole
  std::string message;      // what is wrong, with the key and its value as JSON text
  std::string consequence;  // what the game does about it
  // Where the key is (for the document as a whole: where reading stopped, or its start),
  // counted from 1; columns count bytes. 0 for a record that comes from no document.
  std::size_t line = 0, column = 0;
  std::vector<std::string> alsoReads;  // other keys whose values the finding depends on
  bool fromDefault = false;  // about a key the document leaves out, so about its default

  // "warning: onGameover "6+5+1+2+3+21": code 3 is no ad code: it does nothing; ...".
  std::string Describe() const;
  static const char* SeverityName(Severity severity);  // "error", "warning"
};

// Every finding of a document, in the order of the keys in the document. After a syntax error
// the keys read up to it are still checked; findings that only concern defaults come only with
// `withDefaults`.
std::vector<Finding> CheckDocument(const std::string& document, bool withDefaults = false);
// The findings of a record that has been read, in the record's order of keys.
std::vector<Finding> CheckRecord(const Ads& record);

bool HasErrors(const std::vector<Finding>& findings);
