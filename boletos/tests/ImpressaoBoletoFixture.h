// The boleto form's tests share this: the module with the bank-slip tables,
// a company, a customer, the charge species and an invoice seeded, a
// manager as the form reads it, one bank, account and receivable per entry
// of a list of banks, and the form's selection opened and filled as the
// form's roads do it.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/GerenciadorEDocBoleto.h"
#include "boletos/SelecaoBoleto.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"
#include "runtime/tests/ModuleFixture.h"

namespace boletostest {

using namespace nf::boletos;
using testkit::Row;

// Arguments run year, month, day: Dia(2026, 3, 10) is 10 March 2026.
inline core::TDateTime Dia(int a, int m, int d) { return core::EncodeDate(a, m, d); }

// A manager as the form reads it.
struct GerenciadorTeste : IGerenciadorEDocBoleto {
  // With existe false the other three flags have no effect: nfe = true alone still makes
  // AbaNFeVisivel answer false. By default there is no manager at all.
  bool existe = false, visivel = false, nfe = false, nfse = false;
  std::vector<std::string> linhas;
  bool Existe() const override { return existe; }
  bool Visivel() const override { return existe && visivel; }
  bool AbaNFeVisivel() const override { return existe && nfe; }
  bool AbaNFSeVisivel() const override { return existe && nfse; }
  // Text and colour are appended together, so cores[i] is the colour of linhas[i]; a test that
  // clears one must clear the other.
  void exibirLog(const std::string& t, ui::TColor cor) override {
    linhas.push_back(t);
    cores.push_back(cor);
  }
  std::vector<ui::TColor> cores;
};

// One bank of the table: its account's codes and what its slip shows.
struct Banco {
  // The one member without a default, so an entry may be as short as a code. The same code may
  // appear in several entries of a list.
  int codigo;
  std::string codigoCedente = "1234567";
  int especie = 7;  // 7 registered collection, 8 unregistered
  core::Variant localPagamento = "PAGÁVEL EM QUALQUER BANCO";
  // When set, the receivable also gets a correspondent account, which is its own account; when
  // null, both correspondent columns stay null.
  core::Variant correspondente = core::Variant::Null();
};

// A test normally calls SemeiaBancos first, creates the form with NovoFormulario, opens its query
// with Abre and then fills the current receivable with Preenche. The rows seeded in SetUp are the
// ones SemeiaBancos refers to by number: company 1, customer 100, order 800 and invoice 900.
class ImpressaoBoleto : public nftest::ModuleTest {
protected:
  // The bank-slip tables and those they extend, in loading order.
  std::vector<std::string> Schemas() const override {
    return {"KORVA",     "KORVA_FIS",          "KORVA_FIN",          "KORVA_FRO",         "KORVA_MAT",
            "KORVA_NFE", "KORVA_NFE_SITUACAO", "KORVA_PCP",          "KORVA_PDV",         "KORVA_PEC",
            "KORVA_RH",  "KORVA_VEN",          "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
            "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO",
            "KORVA_VEN_VIAS", "KORVA_VEN_VENDA_POS_EMISSAO", "KORVA_VEN_VENDA_BOLETOS",
            "KORVA_VEN_VENDA_BOLETOS_IMPRESSAO", "KORVA_NOTIFICACAO"};
  }

  void SetUp() override {
    // The base comes first because the seeding below goes through fx.
    nftest::ModuleTest::SetUp();
    fx->Seed("KORVA.CONFIG_KORVA", {Row{{"CALCULO_FATURAMENTO", "METODO_A"}, {"CALCULO_MORA", "METODO_C"}}});
    fx->Seed("KORVA_FIS.EMPRESA",
             {Row{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Um"}, {"CGC", "12.345.678/0001-90"},
                  {"LOGRADOURO", "Rua A"}, {"NUMERO", "10"}, {"BAIRRO", "Centro"}, {"CIDADE", "Goiânia"},
                  {"UF", "GO"}, {"CEP", "74000-000"}, {"ENDERECO", "Rua A, 10"}, {"TELEFONE", "(62) 3333-4444"},
                  {"INSCRICAO_ESTADUAL", "10.111.222-3"}},
              Row{{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", "Frigorífico Três"}, {"CGC", "33.333.333/0001-33"}}});
    // Company 3 exists but is left out here, so it stands for a company the user may not see.
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {Row{{"CODIGO_EMPRESA", 1}}});
    fx->Seed("KORVA_FIN.CLIENTE",
             {Row{{"CODIGO_CLIENTE", 100}, {"NOME", "Açougue Boi Gordo"}, {"RAZAO_SOCIAL", "Boi Gordo Ltda"},
                  {"TIPO_PESSOA", "J"}, {"CGC", "11.222.333/0001-81"}, {"ENDERECO", "Av. Brasil"}, {"NUMERO", "500"},
                  {"BAIRRO", "Setor Sul"}, {"CEP", "74100-000"}, {"CIDADE", "Goiânia"}, {"UF", "GO"},
                  {"INSCRICAO", "10.999.888-7"}}});
    // The customer's 74100-000 leads to city 1. The second code leads to city 2 and belongs to no
    // seeded customer, so a test can move him there by changing his CEP.
    fx->Seed("KORVA_FIN.CEP", {Row{{"CEP", "74100-000"}, {"CODIGO_CIDADE", 1}},
                               Row{{"CEP", "74200-000"}, {"CODIGO_CIDADE", 2}}});
    fx->Seed("KORVA_FIN.CIDADE", {Row{{"CODIGO_CIDADE", 1}, {"NOME", "Goiânia"}, {"UF", "GO"}},
                                  Row{{"CODIGO_CIDADE", 2}, {"NOME", "Anápolis"}, {"UF", "GO"}}});
    // Species 7 and 8 share type and wallet but differ in registration, and 8 has no daily late
    // percentage. Species 9 has another type and no wallet.
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA",
             {Row{{"ID_ESPECIE_COBRANCA", 7}, {"DESCRICAO", "Boleto"}, {"TIPO", "CO"}, {"CARTEIRA", "17"},
                  {"MULTA", 2}, {"PERCENTUAL_MORA_DIARIA", 0.33}, {"COBRANCA_REGISTRADA", 1}},
              Row{{"ID_ESPECIE_COBRANCA", 8}, {"DESCRICAO", "Boleto sem registro"}, {"TIPO", "CO"},
                  {"CARTEIRA", "17"}, {"MULTA", 2}, {"COBRANCA_REGISTRADA", 0}},
              Row{{"ID_ESPECIE_COBRANCA", 9}, {"DESCRICAO", "Duplicata"}, {"TIPO", "CA"}}});
    // Parameters are seeded for company 1 alone, here and in the sales table below, both with the
    // option switched on.
    fx->Seed("KORVA_FIN.PARAMETROS", {Row{{"CODIGO_EMPRESA", 1}, {"IMPRIME_COMPROVANTE_ENTREGA", 1}}});
    fx->Seed("KORVA_VEN.PARAMETROS", {Row{{"CODIGO_EMPRESA", 1}, {"DESCONTO_ABATIMENTO_BOLETO", 1}}});
    // The number 900 and its order 800 are repeated in the links SemeiaBancos writes, so changing
    // them here means changing them there.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {Row{{"SEQUENCIAL_NOTA_SAIDA", 900}, {"CODIGO_EMPRESA", 1},
                                          {"SEQUENCIAL_PEDIDO", 800}, {"NOTA_SAIDA", 4711}, {"CODIGO_CLIENTE", 100},
                                          {"VALOR_TOTAL", 3000}}});
    fx->Seed("KORVA_VEN.PEDIDO", {Row{{"SEQUENCIAL_PEDIDO", 800}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PEDIDO", 321},
                                      {"CODIGO_REPRESENTANTE", 55}}});
    // Drops what the seeding logged, so a test that reads the log starts from its own statements.
    fx->ClearLog();
  }

  // Bank, agency, account, wallet and one receivable per bank of the list;
  // receivable 5000 + i of bank i, all linked to invoice 900.
  // Per entry i: its account and agency 2000 + i (the bank's default
  // account is that of its first entry), the bank and its wallet "17" once
  // per code, and receivable 5000 + i on that account, linked to invoice 900.
  void SemeiaBancos(const std::vector<Banco>& bancos) {
    // Bank codes already written in this call. It starts empty and the numbering restarts at 0
    // each time, so a second call in one test would seed accounts from 2000 and receivables from
    // 5000 again; pass all the banks in one list.
    std::set<int> semeados;
    for (size_t i = 0; i < bancos.size(); ++i) {
      const Banco& b = bancos[i];
      // Serves as both account and agency number. For codes 1, 1, 2 the accounts are 2000, 2001
      // and 2002; bank 1 keeps 2000 as its default account and bank 2 gets 2002.
      const int conta = 2000 + static_cast<int>(i);
      // insert reports true only for a code not yet in the set. A repeated code therefore adds no
      // bank or wallet row, and its localPagamento is ignored in favour of the first entry's.
      if (semeados.insert(b.codigo).second) {
        fx->Seed("KORVA_FIN.BANCO", {Row{{"CODIGO_BANCO", b.codigo}, {"NOME", "Banco " + std::to_string(b.codigo)},
                                         {"SEQUENCIAL_CONTA_CORRENTE", conta}, {"LOCAL_PAGAMENTO", b.localPagamento},
                                         {"NUMERO_DOCUMENTO_BOLETO", "T"}}});
        fx->Seed("KORVA_FIN.CARTEIRA",
                 {Row{{"CODIGO_BANCO", b.codigo}, {"CARTEIRA", "17"}, {"ESPECIE_BOLETO", "DM"}}});
      }
      // Written for every entry, even for a repeated bank, because each account points to the
      // agency with its own number.
      fx->Seed("KORVA_FIN.AGENCIA", {Row{{"SEQUENCIAL_AGENCIA", conta}, {"CODIGO_BANCO", b.codigo},
                                         {"CODIGO_AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"}, {"POSTO_AGENCIA", "07"}}});
      // Apart from the numbers, codigoCedente is the only thing that varies between accounts.
      fx->Seed("KORVA_FIN.CONTA_CORRENTE",
               {Row{{"SEQUENCIAL_CONTA_CORRENTE", conta}, {"SEQUENCIAL_AGENCIA", conta}, {"CODIGO_EMPRESA", 1},
                    {"NUMERO_CONTA", "67890"}, {"DIGITO_CONTA", "1"}, {"CODIGO_CEDENTE", b.codigoCedente},
                    {"DIGITO_CEDENTE", "9"}, {"CODIGO_EMPRESA_BANCO", "99887766"},
                    {"IDENTIFICACAO_EMPRESA_COBRANCA", "XXXX1234567890"}, {"CODIGO_CONVENIO_PAGAMENTO", "4455"},
                    {"OPERACAO_DAYCOVAL", "OP7"}, {"NOME_BENEFICIARIO", "Beneficiário Final"},
                    {"ENDERECO", "Rua da Conta"}, {"NUMERO", "1"}, {"BAIRRO", "B"}, {"CIDADE", "C"}, {"UF", "GO"},
                    {"CEP", "74000000"}, {"ACEITE_COBRANCA", "S"}}});
      // Values and dates are the same for every receivable; bank, account, species and
      // correspondent follow the entry. The due date 1 April 2026 lies after the default base date
      // of Abre, 10 March, so by default nothing is overdue.
      fx->Seed("KORVA_FIN.TITULO_RECEBER",
               {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000 + static_cast<int>(i)}, {"CODIGO_EMPRESA", 1},
                    {"CODIGO_EMPRESA_LOCAL", 1}, {"CODIGO_CLIENTE", 100}, {"ID_ESPECIE_COBRANCA", b.especie},
                    {"CODIGO_BANCO", b.codigo}, {"SEQUENCIAL_CONTA_CORRENTE", conta},
                    {"BANCO_CORRESPONDENTE", b.correspondente},
                    {"SEQ_CONTA_CORRESPONDENTE", b.correspondente.IsNull() ? core::Variant::Null() : core::Variant(conta)},
                    {"NUMERO_TITULO", "4711/1"}, {"VALOR", 1000}, {"DESCONTO", 5}, {"MULTA", 2},
                    {"MORA_DIARIA", 1}, {"DATA_EMISSAO", Dia(2026, 3, 2)}, {"DATA_VENCIMENTO", Dia(2026, 4, 1)},
                    {"NUMERO_TITULO_BANCO", "123"}}});
      // This link carries the receivable to invoice 900, the path a selection by invoices depends
      // on. Selecting that one invoice can thus bring several receivables.
      fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
               {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000 + static_cast<int>(i)}, {"SEQUENCIAL_PEDIDO", 800},
                    {"SEQUENCIAL_NOTA_SAIDA", 900}}});
    }
    fx->ClearLog();
  }

  // The caller owns the form and must keep the returned value alive while using references to it.
  ui::Owned<TF_eDocImpressaoBoleto> NovoFormulario() {
    return ui::CreateOwned<TF_eDocImpressaoBoleto>(ui::Application());
  }

  // Opens the selection of the form with one of its texts, by receivables
  // (key 10) or by invoices (key 9).
  void Abre(TF_eDocImpressaoBoleto& f, TTextoSelecaoBoleto texto, bool porNotas, std::vector<int> chaves,
            int opcaoValor = 0, core::TDateTime dataBase = Dia(2026, 3, 10)) {
    db::TQuery& q = f.Q_Impressao_Boleto_Laser;
    // Closed first so that the same form can be opened again with another text or other keys.
    q.Close();
    // Replacing the whole text also removes the ORDER BY and the block choices of an earlier call.
    // Any value other than Laser takes the single-slip text.
    q.SQL.SetText(texto == TTextoSelecaoBoleto::Laser ? f.sql_boleto_laser : f.sql_boleto_avulso);
    // Both criteria are switched off before one is switched on, so exactly one of them filters
    // whatever state the text came with.
    nf::HabilitaBlocosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
    nf::HabilitaBlocosSQL(q, {porNotas ? "CRITERIO-01" : "CRITERIO-00"}, true);
    q.SQL.Add(porNotas ? " ORDER BY t.nota_saida, t.sequencial_titulo_receber " : " ORDER BY t.sequencial_titulo_receber ");
    const int chave = porNotas ? 9 : 10;
    // The key lists live outside the query, so keys of an earlier opening would still select rows
    // if the list were not emptied first.
    nf::LimpaClausulaIn(chave);
    for (int c : chaves) nf::InsereClausulaIn(chave, c);
    // Parameters are set once the text is final, since they belong to the text in place, and
    // before Open, which runs with them.
    q.ParamByName("OPCAO_VALOR").SetAsInteger(opcaoValor);
    q.ParamByName("DATA_BASE").SetAsDate(dataBase);
    q.Open();
  }

  // The fill of the current receivable, as the run does it.
  void Preenche(TF_eDocImpressaoBoleto& f, TPreenchimentoBoleto modo = TPreenchimentoBoleto::Geracao,
                int opcaoValor = 0) {
    // Needs a selection opened by Abre and standing on a row. The receivable is registered, the
    // parameters opened and the slip number set before PreencherBoleto, which comes last because
    // it works from that state.
    f.RegistrarTituloCorrente();
    f.AbrirParametros();
    // Taken from the receivable itself, 123 for those seeded by SemeiaBancos; a test wanting
    // another number must change the row before opening.
    f.NumeroBoletoTitulo = f.Q_Impressao_Boleto_Laser.FieldByName("NUMERO_TITULO_BANCO").AsString();
    f.PreencherBoleto(modo, opcaoValor);
  }

  // Copies the list into a vector so that a test can compare all the lines in one assertion.
  static std::vector<std::string> Linhas(const core::TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
  }
};

}  // namespace boletostest
