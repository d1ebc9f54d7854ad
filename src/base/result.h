#pragma once

// Result<T, E>: a value or a failure, for operations whose failures are values.
// The failure type defaults to a message text, as most failures here are short English texts.
// BRENVO_TRY and BRENVO_TRY_STATUS pass a failure on to the caller in one line.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace brenvo {

template <class E>
struct Failure {
  E error;
};

template <class E>
Failure(E) -> Failure<E>;

inline Failure<std::string> fail(std::string message) { return {std::move(message)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F> failure) : storage_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return storage_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(storage_); }
  const T& value() const& { assert(ok()); return std::get<0>(storage_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(storage_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& { assert(!ok()); return std::get<1>(storage_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(storage_)); }

 private:
  std::variant<T, E> storage_;
};

// Result<void, E>: success carries nothing.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F> failure) : error_(E(std::move(failure.error))), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const& { assert(failed_); return error_; }
  E&& error() && { assert(failed_); return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace brenvo

#define BRENVO_TRY_JOIN_(a, b) a##b
#define BRENVO_TRY_NAME_(n) BRENVO_TRY_JOIN_(brenvo_try_result_, n)
#define BRENVO_TRY_IMPL_(declaration, expr, name)                                     \
  auto name = (expr);                                                                 \
  if (!name) return ::brenvo::Failure{std::move(name).error()};                       \
  declaration = std::move(name).value()

// BRENVO_TRY(auto x, expr): evaluates `expr` (a Result); on failure returns that failure from the
// enclosing function, otherwise declares `x` from the value.
#define BRENVO_TRY(declaration, expr) BRENVO_TRY_IMPL_(declaration, expr, BRENVO_TRY_NAME_(__COUNTER__))

// BRENVO_TRY_STATUS(expr): evaluates `expr` (a Result of any kind) and returns its failure, if any,
// from the enclosing function.
#define BRENVO_TRY_STATUS(expr)                                                                  \
  do {                                                                                           \
    auto brenvo_try_status_ = (expr);                                                            \
    if (!brenvo_try_status_) return ::brenvo::Failure{std::move(brenvo_try_status_).error()};   \
  } while (false)
