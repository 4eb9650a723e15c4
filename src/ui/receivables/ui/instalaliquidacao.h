#pragma once
// Wires the settlement screen's neighbours to the real windows and printouts: the apportionment,
// the QR reader, the items view, the reprint screen, the text and graphic receipts with the print
// prompt and the authentication line.
namespace plat::db {
class Connection;
}

void InstalaVizinhosLiquidacao(plat::db::Connection& conexao);
