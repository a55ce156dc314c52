// A value or the text of what went wrong: how the update module's steps report errors.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace murra::update {

template <class T>
class Outcome {
 public:
  static Outcome success(T value) { return Outcome(std::move(value), {}); }
  static Outcome failure(std::string error) { return Outcome(std::nullopt, std::move(error)); }

  explicit operator bool() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Outcome(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

// For steps that give nothing back: empty on success, the error's text otherwise.
using Problem = std::optional<std::string>;

}  // namespace murra::update
