/*
 * Compares receivable documents by a four-part key, whose customer part falls back to the
 * document's own column, and copies a customer's plain columns into a new record.
 */
#include "backoffice/selections/ui/cartas/coldocurec.h"

#include "records/vendas.h"

std::string CodigoClienteDocumento(const TDocurec& documento) {
    // GetCliente makes an empty customer on first read: go through a copy of the pointer only.
    auto& d = const_cast<TDocurec&>(documento);
    // Read before GetCliente, so the fallback is the code the document held before an empty
    // customer may be attached.
    const std::string proprio = d.GetCodCliente();
    const TCliente* c = d.GetCliente();
    return c && !c->Codcliente.empty() ? c->Codcliente : proprio;
}

bool TColDocurec::existe(const TDocurec& documento) const {
    const std::string cliente = CodigoClienteDocumento(documento);
    for (const auto& d : itens_) {
        if (d->GetCoddocto() == documento.GetCoddocto() && d->GetTipodocto() == documento.GetTipodocto() &&
            CodigoClienteDocumento(*d) == cliente && d->GetCodempresa() == documento.GetCodempresa())
            return true;
    }
    return false;
}

// Columns not assigned here keep the defaults of a new TCliente, so a further column has to be
// added to this list.
std::unique_ptr<TCliente> CopiaCliente(const TCliente& c) {
    auto n = std::make_unique<TCliente>();
    n->Codcliente = c.Codcliente;
    n->Cgccpf = c.Cgccpf;
    n->Pessoa_fj = c.Pessoa_fj;
    n->Nome = c.Nome;
    n->Nomefantasia = c.Nomefantasia;
    n->Endereco = c.Endereco;
    n->Bairro = c.Bairro;
    n->Codcidade = c.Codcidade;
    n->Estado = c.Estado;
    n->Cep = c.Cep;
    n->Fone = c.Fone;
    n->Email = c.Email;
    n->Dt_nascimento = c.Dt_nascimento;
    n->Ativo = c.Ativo;
    n->Clibloqueado = c.Clibloqueado;
    return n;
}
