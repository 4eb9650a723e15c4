#pragma once
// The closing of a combo box's drop-down list, with the key that closed it (platform/qt): the
// satellite screens move on to the next control when a list is closed by the mouse or by a key
// other than Enter and Esc, and stay on the list otherwise. Only for the cpp files of the screens.
#include "platform/qt/listasuspensa.h"

namespace satelites {
using plat::qt::FechamentoLista;
using plat::qt::TeclaFechaSemSeguir;
} // namespace satelites
