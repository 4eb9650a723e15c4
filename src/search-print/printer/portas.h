#pragma once
// Where the text printer's ports go: "Mirvano.ini" beside the executable, section [PORTAS].
//   LPT1=/dev/usb/lp0        a port name and its device (under /dev/: flushed every piece)
//   LPT2=C:\Mirvano\lpt2.prn a port name and a file (a stored Windows path is mapped)
//   PADRAO=LPT1              the port used when a report names none
//   WINDOWS=Nome da fila     Windows printing: a printer name (empty: the system default) or a
//                            file ending in ".pdf"
// A port name missing from the section is a port that is not ready: nothing is ever started
// from a port's text.
#include <string>

class TMapaPortas {
public:
    // The local path of the port, empty when the port is not in the map.
    static std::string Destino(const std::string& porta);
    static bool Dispositivo(const std::string& destino);
    static std::string PortaPadrao();
    static std::string ImpressoraWindows();
};
