/*
 * Turns the marked rows of a grid into sheets of labels. Imprimir loads the layout, opens its
 * command only to learn whether it yields rows, and has ListaCampos read the field names from the
 * command's text. One pass over the grid totals the labels, so that the drawing pass can tell
 * which row of labels is the last. The drawing pass fills sheet positions from left to right and
 * top to bottom, then keeps the result in lista_ and hands it to the callback in Saida.
 */
#include "backoffice/labels/imprimiretiqueta.h"

#include <cmath>
#include <vector>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/report/canvascm.h"
#include "platform/text/text.h"
#include "backoffice/labels/catalogoetiqueta.h"

namespace {

using plat::report::TCanvasCm;

bool Inteiro(const std::string& s, int& v) { return plat::TryStrToInt(plat::Trim(s), v); }

} // namespace

// The first cell must be exactly "." or "*"; an empty row is unmarked. The totalling and drawing
// passes share this test, so both choose the same rows.
bool LinhaMarcada(const std::vector<std::string>& linha) {
    return !linha.empty() && (linha[0] == "." || linha[0] == "*");
}

// The local static is built on first use and returned by reference, so assigning to Saida()
// installs one callback for the whole program.
std::function<void(const plat::report::DisplayList&)>& TFImprimirEtiqueta::Saida() {
    static std::function<void(const plat::report::DisplayList&)> f;
    return f;
}

// Eats the select list from the left, one item per round, and returns n names in upper case. When
// the list runs out the names are empty: "A,B" with n = 3 gives "A", "B" and "".
std::vector<std::string> TFImprimirEtiqueta::ListaCampos(const std::string& comando, const std::string& tabela, int n) {
    std::string s = plat::UpperCase(comando);
    size_t p = s.find("SELECT");
    s = p == std::string::npos ? std::string() : s.substr(p + 6);
    // The blank after the table name keeps PRODUTO from matching "FROM PRODUTOS ".
    p = s.find("FROM " + plat::UpperCase(tabela) + " ");
    if (p != std::string::npos) s = s.substr(0, p);
    s = plat::Trim(s);
    std::vector<std::string> nomes;
    for (int i = 0; i < n; ++i) {
        // The added comma closes the last item, so the plain branch below finds one even in an
        // empty list.
        s += ",";
        // Tested before the general COALESCE branch, which would match this item too. The next
        // item is taken to start 60 characters after the first DESCGRADE, so the item's text has a
        // fixed form.
        if (s.rfind("COALESCE(" + std::string(19, ' '), 0) == 0) {
            nomes.push_back("PRODGRADE.DESCGRADE");
            size_t d = s.find("DESCGRADE");
            s = d == std::string::npos || d + 60 > s.size() ? std::string() : s.substr(d + 60);
        } else if (s.rfind("IIF (((PRODUTO.REFERENCIA IS", 0) == 0) {
            nomes.push_back("PRODGRADE.CODBARRAREFERENCIA");
            // Skips the length of the catalogue's expression plus its comma; the command must
            // carry that expression at the same length.
            const size_t salto = etiquetas::ExpressaoCodBarraReferencia().size() + 1;
            s = salto > s.size() ? std::string() : s.substr(salto);
        } else if (s.rfind("COALESCE(", 0) == 0) {
            // The first comma ends the field and the second ends the item: "COALESCE(X.A,0),X.B,"
            // gives X.A and leaves "X.B,". The default value therefore cannot contain a comma.
            size_t v1 = s.find(',');
            nomes.push_back(plat::Trim(s.substr(9, v1 - 9)));
            size_t v2 = s.find(',', v1 + 1);
            s = v2 == std::string::npos ? std::string() : s.substr(v2 + 1);
        } else {
            size_t v = s.find(',');
            nomes.push_back(plat::Trim(s.substr(0, v)));
            s = s.substr(v + 1);
        }
    }
    return nomes;
}

// Position i of the encoding replaces character i of "0123456789,-". With "ABCDEFGHIJKL", "12,5"
// becomes "BCKF". An encoding of another length leaves the value as it is.
std::string TFImprimirEtiqueta::CodificaValor(const std::string& valor, const std::string& e) {
    if (e.size() != 12) return valor;
    std::string s = valor;
    const char origem[] = "0123456789,-";
    for (int i = 0; i < 12; ++i) s = plat::ReplaceAll(s, std::string(1, origem[i]), std::string(1, e[static_cast<size_t>(i)]));
    return s;
}

bool TFImprimirEtiqueta::Imprimir(plat::db::Connection& con, const TGradeEtiqueta& gradeOriginal,
                                  const std::string& codEtiq, int saltar, const std::string& tabela) {
    // Cleared first, so a print that fails does not leave the previous sheet in Lista().
    lista_ = {};
    impressas_ = 0;
    // The encoding works on a copy: printing the same grid again gives the same labels.
    TGradeEtiqueta grade = gradeOriginal;

    etiquetas::TConfigEtiqueta cfg;
    if (!etiquetas::LeConfigEtiqueta(con, codEtiq, cfg)) return false;

    plat::db::Query dados(con);
    std::string motivo;
    if (!etiquetas::AbreComandoEtiqueta(dados, con, cfg.comando, CodEmpresaLogada, motivo)) {
        plat::ShowMessage(plat::MsgKind::Warning, motivo);
        return false;
    }
    const bool temLinhas = !dados.Eof();
    // The rows themselves are not read, since the printed values come from the grid.
    etiquetas::FechaComandoEtiqueta(dados, con);

    const int colunasGrade = grade.empty() ? 0 : static_cast<int>(grade[0].size());
    // A short row reads as empty cells.
    for (auto& linha : grade)
        if (static_cast<int>(linha.size()) < colunasGrade) linha.resize(static_cast<size_t>(colunasGrade));
    // The mark and the quantity columns are not fields.
    const int n = colunasGrade - 2;
    std::vector<std::string> nomes =
        temLinhas && n > 0 ? ListaCampos(cfg.comando, tabela, n) : std::vector<std::string>(n > 0 ? n : 0);

    const int C = cfg.coluna, L = cfg.linha, F = cfg.fonte, T = cfg.tamanhoTexto;
    // Must come before the divisions by C below.
    if (C == 0) {
        plat::ShowMessage(plat::MsgKind::Warning, kNaoTabulada);
        return false;
    }
    const double ML = cfg.margemLateral, MS = cfg.margemSuperior, W = cfg.largura, H = cfg.altura;
    // The layout counts fields from 0 and the grid's value columns from 1, so field 0 is column 1.
    const int b = cfg.campoUsaCodBarra + 1;

    std::vector<std::string> rotulos(256);
    if (cfg.usaRotulo) {
        size_t k = 1, ini = 0;
        const std::string& r = cfg.rotulo;
        while (k < rotulos.size()) {
            size_t fim = r.find(';', ini);
            rotulos[k++] = r.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
            if (fim == std::string::npos) break;
            ini = fim + 1;
        }
    }

    // Total of labels and of label rows.
    long long A = 0;
    for (const auto& linha : grade) {
        if (!LinhaMarcada(linha)) continue;
        int q = 0;
        A += Inteiro(linha.back(), q) && q >= 2 ? q : 1;
    }
    // Rounds up: 2 skipped positions and 9 labels in 5 columns make (2 + 9 + 4) / 5 = 3 rows.
    const long long RT = (saltar + A + C - 1) / C;

    TCanvasCm canvas;
    canvas.SetFont("Monospaced", F);
    long long N = 0, J = 0, R = 1;
    // Runs after N was advanced. R is still the row just filled when the page test reads it, so a
    // sheet that ends on the last row gets no blank page after it: with 5 columns and 16 rows,
    // label 80 breaks the page only if RT is not 16.
    auto fimDaEtiqueta = [&](long long col) {
        if (col == C - 1) ++J;
        if (J >= L) {
            J = 0;
            if (N >= C && R != RT) canvas.NewPage();
        }
        if (N % C == 0) ++R;
    };
    // Skipped positions advance the same counters as printed ones, but are not counted in
    // impressas_.
    for (int s = 0; s < saltar; ++s) {
        long long col = N % C;
        ++N;
        fimDaEtiqueta(col);
    }

    // Settings are read once per field of the print.
    std::vector<etiquetas::TCampoEtiqueta> armazenados(nomes.size());
    for (size_t i = 0; i < nomes.size(); ++i) etiquetas::LeCampoEtiqueta(con, codEtiq, nomes[i], armazenados[i]);

    for (size_t r = 0; r < grade.size(); ++r) {
        if (!LinhaMarcada(grade[r])) continue;
        int K = 0;
        // A quantity that is not a whole number prints one label, as the total counts it.
        if (!Inteiro(grade[r].back(), K)) K = 1;
        for (int k = 1; k <= K; ++k) {
            const long long col = N % C;
            ++N;
            ++impressas_;
            for (int p = 1; p <= n; ++p) {
                const std::string& campo = nomes[static_cast<size_t>(p - 1)];
                const etiquetas::TCampoEtiqueta& st = armazenados[static_cast<size_t>(p - 1)];
                const int tamanho = st.tamanhoFonte == 0 ? F : st.tamanhoFonte;
                // The field's own caption wins over the one from the layout's list.
                if (!plat::Trim(st.rotulo).empty()) rotulos[static_cast<size_t>(p)] = st.rotulo;
                const double x = static_cast<double>(col) * W + ML;
                // Top of the label: in row 2 with height 1.65 and margin 0.20, y is 3.50.
                double y = static_cast<double>(J) * H + MS;
                // Whatever its length, a text stays on its own label.
                canvas.LimitaTextos(x, W);
                bool posicionado = false;
                // The first field, and a field with its own top spacing, is placed from the
                // label's top; the others follow the previous text.
                if (st.espSuperior > 0 || p == 1) {
                    y += st.espSuperior;
                    canvas.GotoXY(x, y);
                    posicionado = true;
                }
                std::string& celula = grade[r][static_cast<size_t>(p)];
                if (cfg.usaCodBarra && p == b) {
                    if (cfg.modelo == 0 || cfg.modelo == 1)
                        canvas.Barcode(cfg.modelo == 0 ? plat::report::ModeloBarras::Ean
                                                       : plat::report::ModeloBarras::Code128,
                                       x, y, cfg.alturaCodBarra, cfg.larguraCodBarra, celula, cfg.negritoCodBarra,
                                       cfg.italicoCodBarra);
                    canvas.NewLine();
                    continue;
                }
                std::string alinh = "E", rotulo = rotulos[static_cast<size_t>(p)];
                std::string valor;
                canvas.SetFont("Monospaced", tamanho);
                if (!posicionado && !st.naoQuebraLinha) canvas.NewLine();
                if (!st.codificacao.empty()) celula = CodificaValor(celula, st.codificacao);
                canvas.SetBold(st.negrito);
                canvas.SetItalic(st.italico);
                if (cfg.usaCodBarra) {
                    alinh = st.alinhamento;
                    valor = celula;
                } else {
                    if (!st.alinhamento.empty() && st.alinhamento != "E") alinh = st.alinhamento;
                    valor = celula;
                    double num = 0;
                    // The mask applies only to a number with a comma third from the end: "1234,50"
                    // is formatted, "12,5" is printed as it is.
                    if (!st.mascara.empty() && valor.size() >= 3 && valor[valor.size() - 3] == ',' &&
                        plat::TryStrToFloat(valor, num))
                        valor = plat::FormatFloat(st.mascara, num);
                    if (campo == "NFSAIDC.QTDVOLUMES") valor = std::to_string(k) + "/" + std::to_string(K);
                }
                // Only the value is cut to T; the caption is added whole.
                const std::string texto = rotulo + plat::LeftStr(valor, T);
                if (alinh == "C") canvas.PrintCenter(texto, x + W / 2);
                else if (alinh == "D") canvas.PrintRight(texto, x + W - 0.5);
                else canvas.PrintLeft(texto, x);
            }
            fimDaEtiqueta(col);
        }
    }
    lista_ = canvas.Take();
    if (Saida()) Saida()(lista_);
    return true;
}
