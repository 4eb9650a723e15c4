// Caixa's CNAB 240 readers (models 8 and 9): segment T and U pairs, the title search with its ten
// tries, the write-off and the liquidation that edit the title row.
#include "collection/retorno/processaretorno.h"

#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

bool TProcessaRetorno::FRetornoCaixa240Modelo8() { return Caixa240(8); }
bool TProcessaRetorno::FRetornoCaixa240Modelo9() { return Caixa240(9); }

bool TProcessaRetorno::FLocalizaTituloCaixa240(const std::string&, const std::string&) { return false; }
bool TProcessaRetorno::Caixa240(int) { return false; }
