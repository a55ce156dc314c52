// A value or the error that stopped it: the one way every step and every command body of the
// shell reports what went wrong, without exceptions crossing the command surface.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace murra {

// An error on its way into a Result; lets `return fail(e);` convert to any Result<T, E>.
template <class E>
struct Failed {
  E error;
};

template <class E>
Failed<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  static Result ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result fail(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  // Both convert implicitly, so a body may `return value;` or `return fail(error);`.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U>
  Result(Failed<U> failed) : state_(std::in_place_index<1>, E(std::move(failed.error))) {}

  bool isOk() const { return state_.index() == 0; }
  explicit operator bool() const { return isOk(); }

  T& value() {
    assert(isOk());
    return std::get<0>(state_);
  }
  const T& value() const {
    assert(isOk());
    return std::get<0>(state_);
  }
  E& error() {
    assert(!isOk());
    return std::get<1>(state_);
  }
  const E& error() const {
    assert(!isOk());
    return std::get<1>(state_);
  }

 private:
  template <std::size_t Index, class V>
  Result(std::in_place_index_t<Index> index, V&& value) : state_(index, std::forward<V>(value)) {}
  std::variant<T, E> state_;
};

// A step that gives nothing back: success, or its error.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  static Result ok() { return Result(); }
  static Result fail(E error) { return Result(Failed<E>{std::move(error)}); }
  template <class U>
  Result(Failed<U> failed) : error_(E(std::move(failed.error))), failed_(true) {}

  bool isOk() const { return !failed_; }
  explicit operator bool() const { return isOk(); }
  E& error() {
    assert(failed_);
    return error_;
  }
  const E& error() const {
    assert(failed_);
    return error_;
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace murra
