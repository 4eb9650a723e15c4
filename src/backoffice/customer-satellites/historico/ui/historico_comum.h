#pragma once
// Helpers the customer history's screens share (internal to the screens' files).
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/messages/messages.h"

namespace historico {

// A handler's failure goes to the user as the application's error box would show it; a failure
// must not cross the window system's event loop.
template <class F>
auto Seguro(F f) {
    return [f](auto&&... argumentos) {
        try {
            if constexpr (std::is_invocable_v<F, decltype(argumentos)...>)
                f(std::forward<decltype(argumentos)>(argumentos)...);
            else
                f();
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    };
}

} // namespace historico
