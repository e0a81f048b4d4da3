// DemoFormulario: the demo's company that prints its invoices on a paper
// form, and the road that prints one.
#include "host/DemoFormulario.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "host/ConsoleUi.h"
#include "host/ModuleSession.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Variant.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

namespace host {

namespace {

// The layout, category, index and condition share the number 90 in separate tables. The seeding
// both deletes and inserts by these keys, so changing one leaves the row of an earlier run behind
// under its old number.
constexpr int kLayout = 90;
constexpr int kCategoria = 90;
constexpr int kPedido = 9001;
constexpr int kIndice = 90;
constexpr int kCondicao = 90;

using Valores = std::vector<std::pair<const char*, core::Variant>>;

// Builds the column list and the bind markers side by side from the same pairs. The pairs
// CODIGO_EMPRESA = 2 and UTILIZA_NFE = 0 give "(CODIGO_EMPRESA, UTILIZA_NFE) VALUES (:P1, :P2)".
// Values travel as binds, while table and column names go straight into the SQL text and so must
// be literals of this code.
void Insere(db::Connection& s, const char* tabela, const Valores& valores) {
  std::string colunas, marcas;
  std::vector<db::Bind> binds;
  for (const auto& [coluna, valor] : valores) {
    // The name is taken before the bind is added, so the first one is P1. The marker and the bind
    // must use this same string, or the value finds no place in the statement.
    const std::string p = "P" + std::to_string(binds.size() + 1);
    colunas += (colunas.empty() ? "" : ", ") + std::string(coluna);
    marcas += (marcas.empty() ? ":" : ", :") + p;
    binds.push_back(db::Bind{p, valor});
  }
  s.Execute("INSERT INTO " + std::string(tabela) + " (" + colunas + ") VALUES (" + marcas + ")", binds);
}

// Removes every row whose column holds the value, which may be several. On a database not yet
// seeded it matches none, so the first run needs no case of its own.
void Apaga(db::Connection& s, const char* tabela, const char* coluna, int valor) {
  std::vector<db::Bind> binds{db::Bind{"V", valor}};
  s.Execute("DELETE FROM " + std::string(tabela) + " WHERE " + coluna + " = :V", binds);
}

// The company's form: its title and number, the customer, the payment
// condition, the total in words, the tax at 10 % and the items.
constexpr const char* kLayoutFactura = R"({"format": "nf-report-layout", "version": 1, "report": {
  "name": "Factura", "pipeline": "RBpp_NotaFiscal",
  "bands": [
    {"name": "Detalhe", "type": "detail", "height": 200, "elements": [
      {"kind": "label", "name": "Titulo", "caption": "FACTURA", "width": 200, "height": 18},
      {"kind": "dbText", "name": "Numero", "field": "NUMERO_DOCUMENTO", "left": 420, "width": 120, "height": 18},
      {"kind": "dbText", "name": "Cliente", "field": "NOME_DESTINATARIO", "top": 30, "width": 400, "height": 16},
      {"kind": "dbText", "name": "Condicao", "field": "CONDICAO_VENDA", "left": 420, "top": 30, "width": 120,
       "height": 16},
      {"kind": "dbMemo", "name": "Extenso", "field": "VALOR_TOTAL_EXTENSO", "top": 60, "width": 560,
       "height": 32},
      {"kind": "dbText", "name": "Iva10", "field": "VALOR_IVA_10", "left": 420, "top": 100, "width": 120,
       "height": 16},
      {"kind": "subReport", "name": "Itens", "top": 130, "width": 560, "height": 20, "report": {
        "name": "Itens", "pipeline": "RBpp_ItemNota", "bands": [
          {"name": "Item", "type": "detail", "height": 16, "elements": [
            {"kind": "dbText", "name": "Produto", "field": "XPROD_I04", "width": 400, "height": 16}]}]}}
    ]}]}})";

// The page the printer would get, kept at `destino`.
class ImpressoraEmArquivo : public report::IReportPrinter {
public:
  // The stream is kept by reference and must outlive the printer. ImprimeFormularioDemonstracao
  // ensures this by clearing the printer before it returns.
  ImpressoraEmArquivo(std::string destino, std::ostream& out) : destino_(std::move(destino)), out_(out) {}
  // Printing without a form is the form case with a null pointer, which the report line then shows
  // as "the printer's own" paper.
  void PrintPdf(const std::string& pdf, const std::string& printer, int copies, const std::string& title) override {
    PrintPdfOnForm(pdf, printer, copies, title, nullptr);
  }
  void PrintPdfOnForm(const std::string& pdf, const std::string& printer, int copies, const std::string& title,
                      const report::TPaperForm* form) override {
    // The PDF is copied, so the result does not depend on how long the report keeps its own file.
    // A file of an earlier run is replaced. A failed copy throws before the "printed" line is
    // written, and the number of copies is only reported: one file results whatever it is.
    std::filesystem::copy_file(pdf, destino_, std::filesystem::copy_options::overwrite_existing);
    out_ << "   printed \"" << title << "\" (" << copies << " " << (copies == 1 ? "copy" : "copies") << ", printer "
         << (printer.empty() ? std::string("default") : printer) << ", paper "
         << (form ? form->Media() : std::string("the printer's own")) << ") to " << destino_ << "\n";
  }

private:
  std::string destino_;
  std::ostream& out_;
};

}  // namespace

// Deletes and inserts in one transaction, so a failure halfway leaves the rows of the earlier run
// in place rather than half a company. The session must not already be in a transaction of the
// caller's, since this one is started and committed here.
void PreparaFormularioDemonstracao(db::Connection& sessao) {
  db::Connection* s = &sessao;
  s->StartTransaction();
  // Rolls back on any exit before the dismissal at the end, including an exception from one of the
  // inserts.
  core::ScopeGuard desfaz([s] { s->Rollback(); });
  constexpr int e = kEmpresaFormularioDemonstracao;
  constexpr int n = kNotaFormularioDemonstracao;
  // The rows of an earlier run go first: each run starts from the invoice in
  // typing.
  const struct {
    // Each entry is a table, the column to match and its value. The column need not be the table's
    // own key: ITEM_NOTA is matched by its invoice, so all items of invoice 90 go, and PARAMETROS
    // by the company. A table added to the inserts below needs an entry here too, or its row meets
    // the earlier one on the second run.
    const char* tabela;
    const char* coluna;
    int valor;
  } anteriores[] = {
      {"KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", e},
      {"KORVA.EMPRESAS_PERMITIDAS", "CODIGO_EMPRESA", e},
      {"KORVA_VEN.PARAMETROS", "CODIGO_EMPRESA", e},
      {"KORVA_FIS.LAYOUT_NOTA_FISCAL", "ID_LAYOUT_NOTA_FISCAL", kLayout},
      {"KORVA_VEN.CATEGORIA_PEDIDO", "ID_CATEGORIA_PEDIDO", kCategoria},
      {"KORVA_FIN.INDICE", "CODIGO_INDICE", kIndice},
      {"KORVA_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO", kCondicao},
      {"KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO", kCondicao},
      {"KORVA_VEN.PEDIDO", "SEQUENCIAL_PEDIDO", kPedido},
      {"KORVA_NFE.ITEM_NOTA", "ID_NOTA_FISCAL", n},
      {"KORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", n},
      {"KORVA_MAT.NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA", n},
  };
  for (const auto& a : anteriores) Apaga(*s, a.tabela, a.coluna, a.valor);

  Insere(*s, "KORVA_FIS.EMPRESA",
         {{"CODIGO_EMPRESA", e}, {"RAZAO_SOCIAL", "Frigorífico Demonstração Paraguay S.A."}, {"RAMO_ATIVIDADE", "FRIG"},
          {"CGC", "80012345-6"}, {"CIDADE", "ASUNCIÓN"}, {"TIPO_PESSOA", "J"},
          {"NOME_FANTASIA", "Demonstração Paraguay"}, {"LOGRADOURO", "Avda. Mariscal López"}, {"NUMERO", "1200"}});
  Insere(*s, "KORVA.EMPRESAS_PERMITIDAS", {{"CODIGO_EMPRESA", e}});
  // No NF-e: the manager shows the print panel instead of the document
  // manager's.
  Insere(*s, "KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", e}, {"UTILIZA_NFE", 0}});
  // The invoice reaches this layout in steps: it names order 9001, the order names category 90,
  // and the category names layout 90, whose LAYOUT column holds the JSON text itself.
  Insere(*s, "KORVA_FIS.LAYOUT_NOTA_FISCAL",
         {{"ID_LAYOUT_NOTA_FISCAL", kLayout}, {"DESCRICAO", "FACTURA DEMONSTRACION"}, {"LAYOUT", kLayoutFactura}});
  Insere(*s, "KORVA_VEN.CATEGORIA_PEDIDO",
         {{"ID_CATEGORIA_PEDIDO", kCategoria}, {"DESCRICAO", "VENTA"}, {"ID_LAYOUT_NOTA_FISCAL", kLayout}});
  Insere(*s, "KORVA_FIN.INDICE", {{"CODIGO_INDICE", kIndice}, {"DESCRICAO", "Guaraníes"}, {"CIFRA", "Gs."}});
  Insere(*s, "KORVA_VEN.CONDICAO_PAGAMENTO",
         {{"SEQUENCIAL_CONDICAO_PAGAMENTO", kCondicao}, {"DESCRICAO", "30 DIAS"}, {"TIPO", 1}});
  // One instalment at 30 days, in agreement with the "30 DIAS" description of the condition it
  // belongs to.
  Insere(*s, "KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO",
         {{"SEQUENCIAL_CONDICAO_PAGAMENTO", kCondicao}, {"NUMERO_PARCELA", 1}, {"NUMERO_DIAS", 30}});
  Insere(*s, "KORVA_VEN.PEDIDO",
         {{"SEQUENCIAL_PEDIDO", kPedido}, {"CODIGO_EMPRESA", e}, {"ID_CATEGORIA_PEDIDO", kCategoria}});
  // Taken once, so that both invoice rows carry the same date even if midnight passes during the
  // seeding.
  const core::Variant hoje = core::Variant::FromDate(core::Date());
  // SITUACAO "D" is the invoice in typing, the state from which the road starts. SEQUENCIAL_NOTA
  // repeats the key because the outgoing note below is stored under the same number.
  Insere(*s, "KORVA_NFE.NOTA_FISCAL",
         {{"ID_NOTA_FISCAL", n}, {"CODIGO_EMPRESA", e}, {"NUMERO_NOTA", kNumeroFormularioDemonstracao},
          {"NUMERO_DOCUMENTO", kNumeroFormularioDemonstracao}, {"SERIE", "1"}, {"ESPECIE", "NF"},
          {"TIPO_DOCUMENTO", 1}, {"SITUACAO", "D"}, {"ORIGEM", "F"}, {"EMITENTE", 0}, {"SEQUENCIAL_NOTA", n},
          {"SEQUENCIAL_PEDIDO", kPedido}, {"NATUREZA_OPERACAO", "VENTA"}, {"DATA_EMISSAO", hoje},
          {"DATA_SAIDA_ENTRADA", hoje}, {"DATA_CRIACAO", hoje}, {"USUARIO_CRIACAO", kDemoUser},
          {"ID_ENTIDADE_DEST", 300}, {"CODIGO_CLIENTE", 3001}, {"VALOR_PRODUTOS", 1234500},
          {"VALOR_TOTAL", 1234500}, {"PESO_LIQUIDO", 250.5}, {"PESO_BRUTO", 262}});
  // The amounts fit together: 1234500 / 100.5 kg gives the unit price 12283.58, rounded to two
  // places. The tax is contained in the price, so 10 % of it is 1234500 x 10 / 110 = 112227.27.
  // The item's key is 90 x 10 = 900.
  Insere(*s, "KORVA_NFE.ITEM_NOTA",
         {{"ID_ITEM_NOTA", n * 10}, {"ID_NOTA_FISCAL", n}, {"NUMERO_ITEM", 1}, {"CPROD_I02", "PRD-101"},
          {"XPROD_I04", "CARNE BOVINA DESOSSADA CONGELADA"}, {"UCOM_I09", "KG"}, {"QCOM_I10", 100.5},
          {"VUNCOM_I10A", 12283.58}, {"VPROD_I11", 1234500}, {"ALIQUOTA_IVA", 10}, {"VALOR_IVA", 112227.27}});
  // The outgoing note's half of the same invoice, tied to it through ID_NOTA_FISCAL. The currency
  // index and the payment condition are stored here, and the totals repeat those of NOTA_FISCAL.
  Insere(*s, "KORVA_MAT.NOTA_SAIDA",
         {{"SEQUENCIAL_NOTA_SAIDA", n}, {"CODIGO_EMPRESA", e}, {"NOTA_SAIDA", kNumeroFormularioDemonstracao},
          {"SERIE", "1"}, {"ESPECIE", "NF"}, {"DATA_EMISSAO", hoje}, {"DATA_SAIDA", hoje}, {"SITUACAO", "G"},
          {"ORIGEM", "F"}, {"CODIGO_CLIENTE", 3001}, {"CODIGO_INDICE", kIndice}, {"ID_NOTA_FISCAL", n},
          {"SEQUENCIAL_CONDICAO_PAGAMENTO", kCondicao}, {"VALOR_TOTAL", 1234500}, {"TOTAL_PRODUTOS", 1234500}});
  s->Commit();
  // Dismissed only after the commit has succeeded: a commit that throws is still rolled back, and
  // a finished transaction is not.
  desfaz.dismiss();
}

// Seeds the invoice, swaps the process's dialog, modal window and printer services for its own,
// runs the module's browser and then reads the invoice back. The services are shared by the whole
// process, so no other road may run at the same time.
void ImprimeFormularioDemonstracao(ModuleSession& module, const std::string& pdf, std::ostream& out,
                                   bool verbose) {
  PreparaFormularioDemonstracao(module.Session());
  // The same windows as the first road's: answers of their own, put back
  // after.
  nfhost::ConsoleAnswers respostas;
  // Each answer is a window's name, "=" and its steps divided by ";". The company entry must match
  // the seeded code and RAZAO_SOCIAL letter for letter, and the 2001 typed in the confirmation is
  // kNumeroFormularioDemonstracao written out, so these change together with the seed.
  for (const char* r : {"F_NotasFiscais=combo_empresas=( 02) Frigorífico Demonstração Paraguay S.A.;Em Emissão;"
                        "&Localiza;e&Doc;&Sair",
                        "F_eDoc=Imprime;&Sair", "F_eDocValidaNumeroNota=Edit1=2001;&OK"})
    respostas.Add(r);
  // The current services are fetched before they are replaced, as the guard below has nothing else
  // to restore them from.
  auto caixas = ui::CurrentDialogService();
  auto janelas = ui::CurrentModalHost();
  ui::SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(out, respostas));
  ui::SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(out, respostas, nullptr, verbose));
  report::SetReportPrinter(std::make_shared<ImpressoraEmArquivo>(pdf, out));
  // Runs on a normal return and on an exception alike, so the first road's windows get their own
  // answers again. The printer is cleared, not restored: a caller with a printer of its own sets
  // it again afterwards.
  core::ScopeGuard devolve([&] {
    report::SetReportPrinter(nullptr);
    report::ClearPaperForms();
    ui::SetModalHost(janelas);
    ui::SetDialogService(caixas);
  });
  // The function type is given by hand and must match the signature the module exports, as a
  // mismatch is not noticed when compiling.
  auto exNotas = module.Export<void (*)(void*, bool)>("Ex_F_NotasFiscais");
  module.Step("Ex_F_NotasFiscais (modal), the paper-form company's", [&] { exNotas(nullptr, true); });
  // The answers keep a failure as text, which is turned into an exception here, before the result
  // is read. The guard above still restores the services.
  if (!respostas.Failure().empty()) throw core::Exception(respostas.Failure());
  std::vector<db::Bind> binds{db::Bind{"I", kNotaFormularioDemonstracao}};
  // The state is read from the database and not from the windows, so the line tells what the road
  // actually saved.
  db::StatementResult r = module.Session().Execute(
      "SELECT NUMERO_DOCUMENTO, SITUACAO, KORVA_NFE.DESCRICAO_SITUACAO(SITUACAO) FROM KORVA_NFE.NOTA_FISCAL "
      "WHERE ID_NOTA_FISCAL = :I",
      binds);
  // No row means no line, not an error.
  if (!r.rows.empty())
    out << "Invoice " << r.rows[0][0].AsString() << " of the paper-form company: " << r.rows[0][1].AsString() << " ("
        << r.rows[0][2].AsString() << ")\n";
}

}  // namespace host
