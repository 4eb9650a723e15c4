#pragma once
// What the clerk reads of a failure: never a type name nor the engine's English. A failure's own
// text, or, for a failure a lower layer knows how to tell (the data layer's server errors), that
// layer's Portuguese reading of it. plat::ShowMessage passes every box's text through
// TextoParaOUsuario, so a text that carries a type name or the engine's words from a layer below
// is told in Portuguese whichever screen shows it.
#include <exception>
#include <string>

namespace plat {

// The clerk's text of a failure.
std::string TextoDaFalha(const std::exception& e);
// A box's text as the clerk reads it: lines that only name a type ("EDatabaseError", "Exception",
// a compiler's mangled name) dropped, the engine's words told by the layer that knows them.
std::string TextoParaOUsuario(const std::string& texto);

// A layer's reading of the failures it raises: true, with the text, when it tells this one.
using LeituraDeFalha = bool (*)(const std::exception& e, std::string& texto);
// A layer's reading of its words inside a text: true when it rewrote some.
using LeituraDeTexto = bool (*)(std::string& texto);
// Installed once by the layer whose failures they read (the data layer, wherever it is linked in).
void InstalaLeituraDeFalha(LeituraDeFalha falha, LeituraDeTexto texto);

} // namespace plat
