/*
 * Holds one period's documents as plain records, grouped in one owning list per register, with
 * TAtoCotepe3505 owning the six lists. The records only carry values: no total is computed or
 * checked against its parts here. Numbers start at 0 and texts empty, so a column that was never
 * filled looks the same as one that held zero or nothing. A producer either adds to the lists
 * already present or hands over a complete one through a setter.
 */
#pragma once
// The document registers of the digital fiscal bookkeeping file of Ato COTEPE/ICMS 35/05 for a
// period: service invoices (A020), service invoices by customer (A300), coupons with service tax
// (A350), goods invoices (C020), consumer sale invoices of series "D" (C550) and daily coupons
// (C600). Each field carries the query column of the same name.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

// Field names match the query columns, so renaming one breaks that correspondence.
class TA020 {
public:
    int ind_oper = 0;
    int ind_emit = 0;
    std::string cod_part;
    std::string cod_mod;
    int cod_sit = 0;
    std::string serie;
    // An integer, unlike serie, so leading zeros are not kept: "01" could only be held as 1.
    int subserie = 0;
    int numnf = 0;
    TDateTime dt_emissao;
    int cfps = 0;
    int cod_mun_serv = 0;
    std::string cod_nat;
    double totalnf = 0;
    int ind_pgto = 0;
    double vl_sub_tot = 0;
    double descontovlr = 0;
    double vl_serv = 0;
    double vl_mat_prop = 0;
    double vl_mat_terc = 0;
    double outrasdespesas = 0;
    double vl_bc_iss = 0;
    double vl_iss = 0;
    double vl_bc_iss_rt = 0;
    double vl_iss_rt = 0;
    std::string cod_inf_obs;
};

// Carries cgccpf and cgc where TA020 has cod_part, and has no ind_oper, ind_emit or ind_pgto.
class TA300 {
public:
    std::string cgccpf;
    std::string cgc;
    std::string cod_mod;
    int cod_sit = 0;
    std::string serie;
    int subserie = 0;
    int numnf = 0;
    TDateTime dt_emissao;
    int cfps = 0;
    double totalnf = 0;
    double descontovlr = 0;
    double vl_serv = 0;
    double vl_mat_prop = 0;
    double outrasdespesas = 0;
    double vl_bc_iss = 0;
    double vl_iss = 0;
    std::string cod_inf_obs;
};

// A coupon is placed by maquina, numserie, cro, crz and cupom; there is no serie or numnf as in
// the invoice records.
class TA350 {
public:
    std::string cgccpf;
    std::string cgc;
    std::string cod_mod;
    int cod_sit = 0;
    int maquina = 0;
    std::string numserie;
    int cro = 0;
    int crz = 0;
    int cupom = 0;
    TDateTime dt_movimento;
    int cfps = 0;
    double totalvenda = 0;
    // Cancellations, discounts and additions each come as an _iss value, an _icms value and a
    // third field without a suffix. All three are stored separately, so changing one does not
    // update the others.
    double vl_canc_iss = 0;
    double vl_canc_icms = 0;
    double vl_canc = 0;
    double vl_desc_iss = 0;
    double vl_desc_icms = 0;
    double vlrdesconto = 0;
    double vl_acmo_iss = 0;
    double vl_acmo_icms = 0;
    double vl_acmo = 0;
    double vl_bc_iss = 0;
    double vl_iss = 0;
    double vl_isen_iss = 0;
    double vl_nt_iss = 0;
    double vl_rt_iss = 0;
};

// Fields are not in the order used by TA020; fill them by name, since a positional initialiser
// would put values in the wrong ones.
class TC020 {
public:
    int cod_sit = 0;
    std::string cod_mod;
    std::string cod_part;
    double vl_acmo = 0;
    double vl_seg = 0;
    double vl_merc = 0;
    int ind_oper = 0;
    double vl_icms_st = 0;
    double vl_bc_st = 0;
    int ind_pgto = 0;
    double totalnf = 0;
    double descontovlr = 0;
    double totalipi = 0;
    double frete = 0;
    std::string cod_inf_obs;
    int numnf = 0;
    std::string chaveacesso;
    std::string cod_nat;
    // Two separate dates are kept, dt_emissao and dt_e_s; neither is derived from the other.
    TDateTime dt_emissao;
    TDateTime dt_e_s;
    int ind_emit = 0;
    double vl_icm = 0;
    std::string serie;
    double outrasdespesas = 0;
    double vl_bc_icms = 0;
};

class TC550 {
public:
    // Kept apart from cpf_cons, and nothing here requires exactly one of the two to be filled.
    std::string cnpj_cons;
    int cod_sit = 0;
    std::string cod_mod;
    double vl_merc = 0;
    std::string cpf_cons;
    double totalnf = 0;
    double descontovlr = 0;
    std::string cod_inf_obs;
    int numnf = 0;
    TDateTime dt_emissao;
    double vl_icm = 0;
    // Named sub here, while TA020 and TA300 use subserie.
    int sub = 0;
    std::string serie;
    double vl_bc_icms = 0;
};

// Shares the coupon keys and the three-way cancellation, discount and addition fields with TA350,
// but also carries vl_icms, vl_bc_icms and vl_st.
class TC600 {
public:
    int cro = 0;
    std::string cgc;
    int cod_sit = 0;
    std::string cod_mod;
    double vl_iss = 0;
    double vl_st = 0;
    double vl_desc_icms = 0;
    double vl_acmo_icms = 0;
    std::string cgccpf;
    double vl_canc_icms = 0;
    double totalvenda = 0;
    int crz = 0;
    int maquina = 0;
    double vlrdesconto = 0;
    double vl_acmo = 0;
    double vl_canc = 0;
    std::string numserie;
    double vl_nt = 0;
    int cupom = 0;
    double vl_desc_iss = 0;
    double vl_acmo_iss = 0;
    double vl_canc_iss = 0;
    TDateTime dt_movimento;
    // Spelled vl_icms here but vl_icm in TC020 and TC550, so code cannot be copied between them
    // unchanged.
    double vl_icms = 0;
    double vl_isen = 0;
    double vl_bc_icms = 0;
};

// The lists own their records, so a pointer to a record must not outlive its list.
class TListaA020 : public estatutario::TListaDona<TA020> {};
class TListaA300 : public estatutario::TListaDona<TA300> {};
class TListaA350 : public estatutario::TListaDona<TA350> {};
class TListaC020 : public estatutario::TListaDona<TC020> {};
class TListaC550 : public estatutario::TListaDona<TC550> {};
class TListaC600 : public estatutario::TListaDona<TC600> {};

// The six lists of a period; a period without documents has six empty lists, never missing ones.
class TAtoCotepe3505 {
public:
    TAtoCotepe3505();
    ~TAtoCotepe3505();
    // Each setter takes ownership and destroys the list held before, along with its records. Pass
    // an empty list rather than null to keep the rule that no list is missing.
    void SetA020(std::unique_ptr<TListaA020> lista) { A020 = std::move(lista); }
    void SetA300(std::unique_ptr<TListaA300> lista) { A300 = std::move(lista); }
    void SetA350(std::unique_ptr<TListaA350> lista) { A350 = std::move(lista); }
    void SetC020(std::unique_ptr<TListaC020> lista) { C020 = std::move(lista); }
    void SetC550(std::unique_ptr<TListaC550> lista) { C550 = std::move(lista); }
    void SetC600(std::unique_ptr<TListaC600> lista) { C600 = std::move(lista); }

    // Public, so readers reach the lists directly; a raw pointer taken from here dangles once the
    // matching setter runs.
    std::unique_ptr<TListaA020> A020;
    std::unique_ptr<TListaA300> A300;
    std::unique_ptr<TListaA350> A350;
    std::unique_ptr<TListaC020> C020;
    std::unique_ptr<TListaC550> C550;
    std::unique_ptr<TListaC600> C600;
};
