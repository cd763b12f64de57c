#pragma once
// What the small dialogs share: the seam through which each of them is asked,
// and the dialog-unit scale their sizes are given in.
//
// Every modal dialog is reached through a function that calls a replaceable
// handler. The handler shows the real dialog unless a test installed one that
// answers at once, so no test ever blocks on a dialog.

#include <functional>
#include <utility>

template <typename Signature> class DialogSeam;

template <typename Result, typename... Args> class DialogSeam<Result(Args...)> {
  public:
    using Handler = std::function<Result(Args...)>;

    explicit DialogSeam(Handler real) : m_real(real), m_current(std::move(real)) {}

    // Replaces the handler and returns the one it replaces; an empty handler
    // brings the real dialog back.
    Handler Set(Handler handler) {
        return std::exchange(m_current, handler ? std::move(handler) : m_real);
    }

    Result Ask(Args... args) const { return m_current(std::forward<Args>(args)...); }

  private:
    Handler m_real;
    Handler m_current;
};

// The layouts were drawn in dialog units of an 8-point dialog font: a
// character cell of 6 x 13 pixels is 4 x 8 units.
constexpr int DialogUnitsToPixelsX(int units) {
    return (units * 6 + 2) / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return (units * 13 + 4) / 8;
}
