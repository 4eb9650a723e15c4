#pragma once
// The fiscal document that settled an order (stored as the ordinal): the order header and the
// audit record both carry it.
enum TTipoDocumentoPedido { tdNenhum, tdCupomFiscal, tdNFCe, tdSAT, tdNF, tdPDV, tdDAV, tdOS, tdDAVNaoFiscal, tdNFSe };
