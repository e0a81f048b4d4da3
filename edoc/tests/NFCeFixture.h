// The point of sale's tests: the manager form's fixture with the point-of-sale
// schemas, the host's second connection (Global_Library's DBXConnection) on
// the same database file, one company with three PDVs and its parameter row,
// and coupons of two items and one payment.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edoc/eDoc.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/EmulationPDV.h"
#include "platform/core/Format.h"
#include "platform/host/GlobalLibrary.h"

namespace edoctest {

// Builds a complete point of sale around the manager form: schemas, a second database session and
// seeded rows that a test can vary. SetUp has a fixed order, since the parameter row needs the
// address of the manager that the base fixture provides, and the library's connection needs its
// hook before it opens. SeedCupom supplies a coupon, Gerenciador a configured form, and Corpo the
// lines that form builds for the coupon, which Tem, Texto and Indice then search. A derived
// fixture that overrides SetUp or TearDown must call these versions too.
class NFCeFixture : public GerenciadorTest {
protected:
  // Two sessions work on this database, so it has to be a file that the second one can open as
  // well.
  bool BancoEmArquivo() const override { return true; }
  std::vector<std::string> Esquemas() const override {
    auto s = SchemasGerenciador();
    s.push_back("KORVA_PDV_NFCE");
    s.push_back("KORVA_PDV_NFCE_ENVIO");
    return s;
  }

  void SetUp() override {
    GerenciadorTest::SetUp();
    host::emulation::RegisterPDVObjects();
    // The host's second connection on the same database file.
    biblioteca = std::make_unique<host::TGlobal_Library>();
    auto segunda = fx->OpenSecondSession();
    // The hook must be in place before Open, which obtains its session through it. The lambda
    // captures the session by value, so the hook remains usable after SetUp returns.
    biblioteca->DBXConnection.ConnectionFactoryHook = [segunda](db::TDatabase&) { return segunda; };
    biblioteca->DBXConnection.Open();
    fx->Seed("KORVA_PDV.EMPRESA", {{{"CODIGO_EMPRESA", 1},
                                    {"CGC", "12.345.678/0001-99"},
                                    {"RAZAO_SOCIAL", "Frigorífico Modelo"},
                                    {"LOGRADOURO", "Rua A"},
                                    {"CODIGO_MUNICIPIO", "3509502"},
                                    {"MUNICIPIO", "Campinas"},
                                    {"UF", "SP"},
                                    {"CODIGO_UF", "35"},
                                    {"REGIME_TRIBUTARIO", 3}}});
    // An empty list keeps the default parameter row. A test that needs other values calls this
    // method again, which replaces the row.
    SeedParametrosPDV({});
    fx->Seed("KORVA_PDV.PARAMETROS_VENDA", {{{"CODIGO_EMPRESA", 1}, {"SERIE", "2"}}});
    // The three PDVs cover three states: 1 is active and online, 2 is active but carries
    // contingency type 5 with a reason, and 3 is inactive. SeedCupom uses PDV 1 unless told
    // otherwise.
    fx->Seed("KORVA_PDV.PDV", {{{"SEQUENCIAL_PDV", 1}, {"CODIGO_EMPRESA", 1}, {"ATIVO", 1}, {"MODO_INTEGRACAO", "ONLINE"}},
                               {{"SEQUENCIAL_PDV", 2},
                                {"CODIGO_EMPRESA", 1},
                                {"ATIVO", 1},
                                {"MODO_INTEGRACAO", "ONLINE"},
                                {"TIPO_EMISSAO_CONTINGENCIA", 5},
                                {"CONTINGENCIA_MOTIVO", "Queda"}},
                               {{"SEQUENCIAL_PDV", 3}, {"CODIGO_EMPRESA", 1}, {"ATIVO", 0}, {"MODO_INTEGRACAO", "ONLINE"}}});
    fx->Seed("KORVA_PDV.MODELO_DOCUMENTO_EFD", {{{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "65"}}});
    // Both natures are needed because the two items of a seeded coupon point to different ones, 1
    // and 2.
    fx->Seed("KORVA_PDV.NATUREZA_OPERACAO", {{{"ID_NATUREZA_OPERACAO", 1}, {"CODIGO", "5102"}, {"DESCRICAO", "Venda"}},
                                             {{"ID_NATUREZA_OPERACAO", 2}, {"CODIGO", "5405"}, {"DESCRICAO", "Venda ST"}}});
    fx->Seed("KORVA_PDV.FORMA_PAGAMENTO", {{{"ID_FORMA_PAGAMENTO", 1}, {"CODIGO_NFCE", "01"}},
                                           {{"ID_FORMA_PAGAMENTO", 17}, {"CODIGO_NFCE", "17"}}});
    // No default coupon refers to category 7; a test that wants the intermediary's data has to
    // link it through the extra columns of SeedCupom.
    fx->Seed("KORVA_PDV.CATEGORIA_PEDIDO", {{{"SEQUENCIAL_CATEGORIA_PEDIDO", 7},
                                             {"CNPJ_INTERMEDIADOR", "99888777000166"},
                                             {"IDENTIFICACAO_PERFIL", "loja-7"},
                                             {"UTILIZA_INTERMEDIADOR", 1}}});
  }
  void TearDown() override {
    // The library and its connection go first, while the base fixture that supplied the session is
    // still standing.
    biblioteca.reset();
    GerenciadorTest::TearDown();
  }

  // Writes the single parameter row. A column in `extra` whose name matches exactly replaces the
  // default value, and an unknown name is appended: passing EDOC_GRUPO changes the group, while
  // passing FORMA_IMPRESSAO adds a column to the row.
  void SeedParametrosPDV(const testkit::Row& extra) {
    // Host and port come from the running test manager, so the form's requests reach it. The
    // contingency reasons "a;;b;" deliberately hold an empty piece in the middle and another at
    // the end.
    testkit::Row row = {{"CODIGO_EMPRESA", 1},
                        {"EDOC_USUARIO", "admin"},
                        {"EDOC_HOST", manager->Host()},
                        {"EDOC_PORTA", std::to_string(manager->Port())},
                        {"EDOC_GRUPO", "GRUPO1"},
                        {"EDOC_SENHA", "s3nh@"},
                        {"EDOC_DELIMITADOR", "|"},
                        {"EDOC_MOTIVOS_CONTINGENCIA", "a;;b;"},
                        {"VERSAO_XML_NFCE", "4.00"},
                        {"VERSAO_XML", "4.00"},
                        {"IDENTIFICACAO_AMBIENTE_NFCE", 1}};
    for (const auto& [n, v] : extra) {
      bool achou = false;
      for (auto& c : row)
        if (c.first == n) c.second = v, achou = true;
      if (!achou) row.emplace_back(n, v);
    }
    // The whole table is emptied before the insert, so repeated calls leave one row instead of
    // adding a second for company 1.
    fx->Exec("DELETE FROM KORVA_PDV.PARAMETROS");
    fx->Seed("KORVA_PDV.PARAMETROS", {row});
  }

  // A coupon of company 1 with two items (the second of the larger total
  // nature) and one cash payment; `extra` replaces or adds columns.
  void SeedCupom(int id, const testkit::Row& extra = {}, int formaPagamento = 1) {
    // The numbers derive from the id: coupon 1 gets NUMERO_CUPOM 501 and NUMERO_DOCUMENTO 901. The
    // access key does not, so a test with several coupons that must be told apart by key has to
    // pass CHAVE_ACESSO in `extra`.
    testkit::Row row = {{"ID_CUPOM", id},
                        {"ID_MODELO_DOCUMENTO_EFD", 1},
                        {"SITUACAO", "D"},
                        {"CODIGO_EMPRESA", 1},
                        {"SEQUENCIAL_PDV", 1},
                        {"NUMERO_CUPOM", 500 + id},
                        {"NUMERO_DOCUMENTO", 900 + id},
                        {"SERIE", "1"},
                        {"CHAVE_ACESSO", "35260312345678000199650010000005011000000017"},
                        {"TIPO_EMISSAO_NFCE", 1},
                        {"DATA_EMISSAO", core::EncodeDate(2026, 3, 2)},
                        {"VALOR_TROCO", 2.5}};
    for (const auto& [n, v] : extra) {
      bool achou = false;
      for (auto& c : row)
        if (c.first == n) c.second = v, achou = true;
      if (!achou) row.emplace_back(n, v);
    }
    fx->Seed("KORVA_PDV.CUPOM", {row});
    // Item ids are id * 10 + 1 and + 2, so coupon 1 owns 11 and 12 and coupon 2 owns 21 and 22,
    // without collisions. The totals agree with the quantities: 1.5 x 10.00 = 15.00 and 2 x 12.50
    // = 25.00, with ICMS of 18% on 15.00 = 2.70.
    fx->Seed("KORVA_PDV.CUPOM_ITEM", {{{"ID_CUPOM_ITEM", id * 10 + 1},
                                       {"ID_CUPOM", id},
                                       {"ID_NATUREZA_OPERACAO", 1},
                                       {"CODIGO_PRODUTO", "P1"},
                                       {"DESCRICAO", "Picanha"},
                                       {"QUANTIDADE", 1.5},
                                       {"VALOR_UNITARIO", 10.0},
                                       {"VALOR_TOTAL", 15.0},
                                       {"ICMS_CST", "00"},
                                       {"VALOR_BASE_ICMS", 15.0},
                                       {"ALIQUOTA_ICMS", 18.0},
                                       {"VALOR_ICMS", 2.7}},
                                      {{"ID_CUPOM_ITEM", id * 10 + 2},
                                       {"ID_CUPOM", id},
                                       {"ID_NATUREZA_OPERACAO", 2},
                                       {"CODIGO_PRODUTO", "P2"},
                                       {"DESCRICAO", "Linguiça"},
                                       {"QUANTIDADE", 2.0},
                                       {"VALOR_UNITARIO", 12.5},
                                       {"VALOR_TOTAL", 25.0},
                                       {"ICMS_CST", "40"}}});
    // The payment balances the coupon: items of 15.00 + 25.00 plus the change of 2.50 make 42.50.
    // A test that overrides VALOR_TROCO breaks that sum.
    fx->Seed("KORVA_PDV.CUPOM_PAGAMENTO", {{{"ID_CUPOM_PAGAMENTO", id * 10 + 1},
                                            {"ID_CUPOM", id},
                                            {"ID_FORMA_PAGAMENTO", formaPagamento},
                                            {"VALOR", 42.5}}});
  }

  nf::edoc::TF_eDoc& Gerenciador(nf::edoc::TTipoConexao conexao = nf::edoc::tcDBE) {
    nf::edoc::TF_eDoc& f = CriaGerenciador();
    f.setarParametrosEDocNFCe(1, conexao, 1, nf::edoc::oePDV);
    return f;
  }

  static std::vector<std::string> Linhas(const core::TStringList& l) { return {l.begin(), l.end()}; }
  // Matches a whole line exactly; a part of a line is not found.
  static bool Tem(const std::vector<std::string>& l, const std::string& linha) {
    return std::find(l.begin(), l.end(), linha) != l.end();
  }
  // Joins the lines with a newline after each one, the last included, so a search can span
  // neighbouring lines.
  static std::string Texto(const std::vector<std::string>& l) {
    std::string t;
    for (const auto& x : l) t += x + "\n";
    return t;
  }
  // Gives the zero-based position of the first equal line, or -1 when there is none. When
  // comparing two positions for order, check for -1 first, because a missing line would otherwise
  // count as coming before the others.
  static int Indice(const std::vector<std::string>& l, const std::string& linha) {
    auto it = std::find(l.begin(), l.end(), linha);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
  }

  // Fills a fresh record with the id and the sending type, lets the form build the text into it
  // and returns a copy of the lines, since the record ends with this call. The access key is
  // handed out only when the caller passes a pointer.
  std::vector<std::string> Corpo(nf::edoc::TF_eDoc& f, int id, nf::edoc::TTipoEnvioNFCe tipo, std::string* chave = nullptr) {
    nf::edoc::TNFCe nfce;
    nfce.id_NFCe = id;
    nfce.TipoEnvio = tipo;
    f.montarTX2NFCe(nfce, nullptr);
    if (chave) *chave = nfce.chave_acesso;
    return Linhas(nfce.NFCe);
  }

  std::unique_ptr<host::TGlobal_Library> biblioteca;
};

// The control's lines as "texto|cor" with "|negrito" for bold ones.
inline std::vector<std::string> Fita(const ui::TRichEdit& fita) {
  std::vector<std::string> out;
  for (const auto& l : fita.Lines()) {
    // A colour other than black, green or red is reported as "outra". A bold green "OK" becomes
    // "OK|verde|negrito", and a plain black one "OK|preto".
    std::string cor = l.Color == ui::clBlack ? "preto" : l.Color == ui::clGreen ? "verde"
                                                 : l.Color == ui::clRed     ? "vermelho"
                                                                            : "outra";
    out.push_back(l.Text + "|" + cor + (l.Bold ? "|negrito" : ""));
  }
  return out;
}

}  // namespace edoctest
