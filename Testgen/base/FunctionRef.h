// A callable handed to a function that calls it while it runs, without
// knowing its type: the object it refers to (a lambda, say) must outlive
// it. It owns nothing and allocates nothing, so that code compiled once,
// such as the formatter, serves every caller.
#ifndef QUORVANDEL_FUNCTION_REF_H
#define QUORVANDEL_FUNCTION_REF_H

#include <type_traits>

template <typename Signature>
struct FunctionRef;

template <typename R, typename... Args>
struct FunctionRef<R(Args...)> {
    // Only of an object that lives on: a temporary would be gone before the call.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::remove_cv_t<F>, FunctionRef>>>
    FunctionRef(F& f)  // NOLINT(google-explicit-constructor): callers pass the callable itself
        : object(&f), call([](void* o, Args... args) -> R { return (*static_cast<F*>(o))(args...); })
    {
    }
    FunctionRef() = default;
    R operator()(Args... args) const { return call(object, args...); }

    void* object;
    R (*call)(void* object, Args... args);
};

#endif
