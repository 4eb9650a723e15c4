#pragma once
// The parameter records the product reader consults (PARACAD, PARAFAT, PARAPESQ). The process's
// parameter cache sits above this library: it installs itself here while it exists, and the
// reader then takes the records it keeps. Without it the reader reads the tables on each call.
class TParacad;
class TParafat;
class TParapesq;

class IParametrosProduto {
public:
    virtual ~IParametrosProduto() = default;
    // Records the source keeps (callers never free them); nothing for an empty table.
    virtual TParacad* getParacad() = 0;
    virtual TParafat* getParafat() = 0;
    virtual TParapesq* getParapesq() = 0;
};

// nullptr: none installed.
void DefineParametrosProduto(IParametrosProduto* fonte);
IParametrosProduto* ParametrosProduto();
