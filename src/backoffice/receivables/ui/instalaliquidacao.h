#pragma once
// Wires the settlement screen's neighbours to the real windows and printouts: the apportionment,
// the QR reader, the items view, the reprint screen, the text and graphic receipts with the print
// prompt and the authentication line; and the account search of the accounting integration.
namespace plat::db {
class Connection;
}

void InstalaVizinhosLiquidacao(plat::db::Connection& conexao);

// The accounting integration's account search ("Pesquisa de Conta Contábil") for an account a
// posting could not resolve, in a settlement or a return run.
void InstalaPesquisaContaContabil(plat::db::Connection& conexao);
