// The manager's "Imprime" and "Preview": documents the authority holds are
// printed or rendered by the document manager (its PDFs downloaded and
// merged into one file); documents it does not hold yet go to the form's
// own conference reports. Also the documents received from third parties.
//
// A print is reported as done only when it was: a manager reply that is an
// error, or a merged file the desktop could not print, leaves its documents
// among those not printed, and a cancelled save dialog saves nothing.
#include <algorithm>
#include <fstream>
#include <functional>

#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/eDoc.h"
#include "edoc/eDocRelatorios.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;
using consulta::Inteiro;

void Informa(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtInformation, ui::mbOK); }

const char* const kNenhumSelecionado = "Nenhum Documento Selecionado para ser Impresso!";

// A switch of the company's sales parameters (Null and no row give 0).
int ParametroVendas(const core::Variant& empresa, const std::string& coluna) {
  // A column name cannot be a query parameter, so `coluna` is joined into the SQL text and must be
  // a fixed name, as it is in the calls below; the company goes in as a parameter.
  db::TQuery q;
  consulta::Prepara(q, "Q_ParametroImpressao",
                    "SELECT NVL(" + coluna +
                        ", 0) VALOR FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName("VALOR").AsInteger());
}

// "Danfe" + ddmmyyyyhhnnss + ".pdf".
std::string NomeMesclado(const std::string& prefixo) {
  // "nn" stands for the minutes, because "mm" is already the month.
  return prefixo + core::FormatDateTime("ddmmyyyyhhnnss", core::Now()) + ".pdf";
}

// "a, b, c".
void Junta(std::string& lista, const std::string& item) {
  if (!lista.empty()) lista += ", ";
  lista += item;
}

// With "12, 15" and true, the warning names both numbers and adds that the others were printed;
// with false it only names them. An empty list with true gives the plain success message, and an
// empty list with false says nothing at all.
void ResultadoImpressao(const std::string& naoImpressos, bool algumImpresso) {
  std::string base = "Os Documentos " + naoImpressos +
                     " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  if (!naoImpressos.empty() && !algumImpresso)
    Aviso(base);
  else if (!naoImpressos.empty())
    Aviso(base + "\rOS outros Documentos Selecionados foram impressos!");
  else if (algumImpresso)
    Informa("Documentos impressos na impressora padrão!");
}

// Rows of a grid whose check column is ticked.
void Marcados(ui::TcxGridDBTableView& visao, const std::string& campo, const std::function<void(const core::Variant&)>& fn) {
  // The tick is read from the text the grid shows. View rows and dataset records can be in a
  // different order, so RecordOfRow translates the row before `campo` is read. The view must have
  // a SEL column.
  ui::TcxGridColumn* sel = visao.GetColumnByFieldName("SEL");
  int linhas = visao.ViewRowCount();
  for (int i = 0; i < linhas; ++i)
    if (visao.DisplayText(i, *sel) == "1") fn(visao.Data()->Value(visao.RecordOfRow(i), campo));
}

// Reads the ids under key 1, so that list has to be filled before the query opens. A null
// DOCUMENTO_MANUAL counts as 0, that is, not manual.
const char* const kSqlCTeSelecionado =
    "SELECT C.ID_CTE, C.CODIGO_EMPRESA, C.NUMERO_DOCUMENTO, C.SERIE, C.SITUACAO, C.FORMA_EMISSAO,\n"
    "       C.CHAVE_ACESSO, NVL(C.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL\n"
    "  FROM KORVA_FIS.CTE C\n"
    " WHERE C.ID_CTE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 1)\n"
    " ORDER BY C.NUMERO_DOCUMENTO";

const char* const kSqlMDFeSelecionado =
    "SELECT M.ID_MDFE, M.NUMERO_MDFE, M.SERIE, M.SITUACAO_MDFE, M.FORMA_EMISSAO, M.CHAVE_ACESSO\n"
    "  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 1)\n"
    " ORDER BY M.NUMERO_MDFE";

void AbreSelecao(db::TQuery& q, const char* nome, const char* sql) {
  consulta::Prepara(q, nome, sql);
  q.Open();
}

}  // namespace

// The deleter handed to relatorios_ when it is created; the delete happens here, where
// TRelatoriosImpressao is a complete type.
void ExcluiRelatorios(TRelatoriosImpressao* r) { delete r; }

// The reports are created at the first call and the same object is returned from then on. Print
// and preview therefore share its queries and reports, which is why they close a query before
// opening it and set DeviceType each time.
TRelatoriosImpressao& TF_eDoc::Relatorios() {
  if (!relatorios_) relatorios_ = decltype(relatorios_)(new TRelatoriosImpressao(), &ExcluiRelatorios);
  return *relatorios_;
}

// --- requests -------------------------------------------------------------------------------

namespace {

// Returns the manager's reply as it came. A failure is also a reply, so each caller has to test it
// before counting the document as printed or passing the reply on to BaixarArquivoManager.
std::string Imprime(TClienteEDoc& cliente, const std::string& tipo,
                    const std::vector<std::pair<std::string, std::string>>& campos) {
  return cliente.GetEndereco(tipo, "imprime", campos);
}

// The columns of a selection the print reads, and the states the manager
// prints in normal emission.
struct ColunasImpressao {
  // The CT-e and MDF-e selections name their state and number columns differently, so the names
  // travel with the call; FORMA_EMISSAO and CHAVE_ACESSO are the same in both.
  const char* situacao;
  const char* numero;
  // Consulted together with FORMA_EMISSAO: a state missing from this list holds a row back only
  // when the emission is 1.
  std::vector<std::string> imprimiveis;
};

// "Imprime" of the MDF-e and CT-e tabs: the ticked rows of `visao` are
// selected; a row in normal emission the manager cannot print yet is named
// in the result, every other is sent with `pedido`, and a failure reply ends
// the action.
void ImprimeSelecionados(TClienteEDoc& cliente, ui::TcxGridDBTableView& visao, const std::string& campoId,
                         const char* nomeSelecao, const char* sqlSelecao, const ColunasImpressao& colunas,
                         const std::function<std::string(const db::TDataSet&)>& pedido) {
  // Key 1 is emptied first, or the documents of an earlier selection would be printed along with
  // the ticked ones.
  LimpaClausulaIn(1);
  Marcados(visao, campoId, [](const core::Variant& id) { InsereClausulaIn(1, id); });
  db::TQuery sel;
  AbreSelecao(sel, nomeSelecao, sqlSelecao);
  if (sel.IsEmpty()) {
    Aviso(kNenhumSelecionado);
    return;
  }
  std::string naoImpressos;
  bool impresso = false;
  for (; !sel.Eof(); sel.Next()) {
    std::string s = Texto(sel, colunas.situacao);
    bool imprimivel = std::find(colunas.imprimiveis.begin(), colunas.imprimiveis.end(), s) != colunas.imprimiveis.end();
    // For a CT-e, whose list is "A" and "C", state "E" with emission 1 is only named in the
    // result, while state "E" with emission 5 is sent to the manager.
    if (!imprimivel && Inteiro(sel, "FORMA_EMISSAO") == 1) {
      Junta(naoImpressos, Texto(sel, colunas.numero));
      continue;
    }
    // An error reply throws here: the remaining rows are not sent and the result message is not
    // shown, but the documents already sent stay printed.
    cliente.validaException(pedido(sel));
    impresso = true;
  }
  ResultadoImpressao(naoImpressos, impresso);
}

}  // namespace

std::string TF_eDoc::impressoraEdocSelecionada() {
  // The entry at index 0 counts as no choice, just like an unticked box or an empty selection
  // (-1). The caller then sends an empty printer name.
  if (CheckUtilizaImpressaoEdoc->Checked() && ComboBoxImpressoras->ItemIndex() > 0) return ComboBoxImpressoras->Text();
  return "";
}

void TF_eDoc::configurarImpressaoUnidadeTributada() {
  // Counts over the invoices under key 1, so the selection must be in that list already. The NVLs
  // make a missing unit differ from a filled one, while two missing units count as equal; a plain
  // <> with a null would never count the item.
  db::TQuery q;
  consulta::Prepara(q, "Q_UnidadeTributada",
      "SELECT COUNT(*) QTDE\n"
      "  FROM KORVA_NFE.ITEM_NOTA I\n"
      " WHERE I.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
      "   AND NVL(I.UNIDADE_MEDIDA, ' ') <> NVL(I.UNIDADE_TRIBUTAVEL, ' ')");
  q.Open();
  // One flag serves the whole selection: a single item whose units differ turns it on for all the
  // documents. One installation has it on whatever the items say.
  bool imprime = q.FieldByName("QTDE").AsInteger() > 0 || RetornaNomeInstalacao() == "DOLVANEBEEF";
  // The mode is set in a request of its own, so it has to come before the print requests; an error
  // reply throws, and nothing gets printed.
  std::string retorno = Cliente.Get("nfe", "modo", {{"ImprimirUnidadeTributada", imprime ? "1" : "0"}});
  Cliente.validaException(retorno);
}

// --- facades -------------------------------------------------------------------------------

void TF_eDoc::imprimeFacade() {
  if (ImportadoDFe()) {
    // processarDFeImportado takes its action from vTipo, so this must be set before the call.
    vTipo = "Imprimir";
    try {
      processarDFeImportado();
    } catch (const core::EAbort&) {
      // Caught ahead of the general handler so that an abort passes on to the caller instead of
      // being logged as an error.
      throw;
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
    }
    return;
  }
  if (abaMDFeVisivel()) {
    ImprimeSelecionados(Cliente, *cxGridDBTVMDFe, "ID_MDFE", "Q_MDFeSelecionado", kSqlMDFeSelecionado,
                        {"SITUACAO_MDFE", "NUMERO_MDFE", {"E", "A", "C"}}, [this](const db::TDataSet& sel) {
                          return Imprime(Cliente, "mdfe",
                                         {{"ChaveNota", Texto(sel, "CHAVE_ACESSO")},
                                          {"Impressora", impressoraEdocSelecionada()},
                                          {"ModoImpressao", "Impressora"}, {"quantidade", "1"}, {"Url", "0"}});
                        });
    return;
  }
  if (abaCTeVisivel()) {
    // Both CT-e tabs use the same query and id column; only the grid whose ticks are read changes.
    bool viagem = PageControl1->ActivePage() == TabSheetViagem;
    ImprimeSelecionados(Cliente, viagem ? *cxGridDBTViagem : *cxGridDBTCTeAvulso, "ID_CTE", "Q_CTeSelecionado",
                        kSqlCTeSelecionado, {"SITUACAO", "NUMERO_DOCUMENTO", {"A", "C"}},
                        [this](const db::TDataSet& sel) {
                          // The CT-e always goes to the manager's default printer.
                          return Imprime(Cliente, "cte",
                                         {{"ChaveNota", Texto(sel, "CHAVE_ACESSO")}, {"Url", "2"}, {"Impressora", ""},
                                          {"ModoImpressao", "impressora"}, {"quantidade", "1"}});
                        });
    return;
  }

  // NF-e and NFS-e.
  TRelatoriosImpressao& rel = Relatorios();
  // Key 5 gathers the invoices meant for the conference report, and leftovers from an earlier
  // print or preview must not join them.
  LimpaClausulaIn(5);
  habilitarBotoes(false, false);
  // Runs on each way out of the method, the early return and the exceptions included, so the
  // buttons cannot stay disabled.
  core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
  try {
    db::TQuery& sel = selecionarNFe();
    if (sel.IsEmpty()) {
      Aviso(kNenhumSelecionado);
      return;
    }
    bool nfse = PageControl1->ActivePage() == TabSheetNFSe;
    configurarImpressaoUnidadeTributada();
    sel.First();
    // The company of the first row decides both switches for the whole selection; previewNFe reads
    // its switch again on each row.
    core::Variant empresa = sel.FieldByName("CODIGO_EMPRESA").Value();
    int tarja = ParametroVendas(empresa, "NFE_TARJA_CANCELADA");
    bool modoPdf = ParametroVendas(empresa, "IMPRIME_DOCUMENTO_PDF") != 0;
    std::string naoImpressos, ultimaSituacao;
    bool impresso = false;
    std::vector<std::string> arquivos;
    for (; !sel.Eof(); sel.Next()) {
      std::string s = Texto(sel, "SITUACAO");
      ultimaSituacao = s;
      std::string numero = Texto(sel, "NUMERO_DOCUMENTO");
      // State "E" with emission 1 is a conference case, and so is "C" with emission 1; "A", or
      // whatever state with another emission, goes to the manager.
      bool conferencia = s != "A" && Inteiro(sel, "FORMA_EMISSAO") == 1;
      if (modoPdf) {
        if (conferencia) {
          InsereClausulaIn(5, sel.FieldByName("ID_NOTA_FISCAL").Value());
          continue;
        }
        std::string destino = RetornaPastaTemporaria() + AjustaNomeArquivo(nfse ? numero : Texto(sel, "CHAVE_ACESSO")) + ".pdf";
        std::string r = nfse ? Imprime(Cliente, "nfse",
                                       {{"NomeCidade", ParametrosEmpresa().cidade}, {"NumRPS", numero},
                                        {"SerieRPS", Texto(sel, "SERIE")}, {"ChaveNota", Texto(sel, "CHAVE_ACESSO")},
                                        {"url", "1"}})
                             : Imprime(Cliente, "nfe",
                                       {{"ChaveNota", Texto(sel, "CHAVE_ACESSO")}, {"url", "1"},
                                        {"ModoImpressao", "PDF"}});
        // The reply is checked before it is used for the download, and the file joins the list
        // only once it has been downloaded, so the merge gets no missing file. The handler sits
        // inside the loop so that one failed document does not stop the next ones.
        try {
          Cliente.validaException(r);
          Cliente.BaixarArquivoManager(r, destino);
          arquivos.push_back(destino);
        } catch (const core::Exception& e) {
          Junta(naoImpressos, numero);
          exibirLog("Documento " + numero + " não impresso: " + e.Message(), ui::clRed);
        }
        continue;
      }
      if (conferencia) {
        // A cancelled invoice is kept for the conference report only when the company's switch is
        // 1; other conference cases are named as not printed.
        if (s == "C" && tarja == 1)
          InsereClausulaIn(5, sel.FieldByName("ID_NOTA_FISCAL").Value());
        else
          Junta(naoImpressos, numero);
        continue;
      }
      std::string impressora = impressoraEdocSelecionada();
      std::string r =
          nfse ? Imprime(Cliente, "nfse",
                         {{"NomeCidade", ParametrosEmpresa().cidade}, {"NumRPS", numero}, {"SerieRPS", Texto(sel, "SERIE")},
                          {"ChaveNota", Texto(sel, "CHAVE_ACESSO")}, {"Impressora", impressora},
                          {"ModoImpressao", "Impressora"}, {"quantidade", "1"}, {"Url", "0"}})
               : Imprime(Cliente, "nfe",
                         {{"ChaveNota", Texto(sel, "CHAVE_ACESSO")}, {"Impressora", impressora},
                          {"ModoImpressao", "Impressora"}, {"quantidade", "1"}, {"Url", "0"}});
      // The manager's answer says whether it printed: an error reply leaves
      // the document among those not printed.
      if (validaExceptionSemRetornarExcecao(r)) {
        Junta(naoImpressos, numero);
        exibirLog("Documento " + numero + " não impresso: " + r, ui::clRed);
      } else {
        impresso = true;
      }
    }
    if (!arquivos.empty()) {
      // In PDF mode nothing has been printed up to here: the loop only downloaded. The files
      // become one document and one print job, whose outcome sets `impresso`.
      std::string mesclado = MesclaArquivosPDF(arquivos, NomeMesclado("Danfe"));
      if (ImprimeArquivo(mesclado)) {
        impresso = true;
      } else {
        exibirLog("Não foi possível imprimir o arquivo " + mesclado, ui::clRed);
        for (sel.First(); !sel.Eof(); sel.Next())
          if (!(Texto(sel, "SITUACAO") != "A" && Inteiro(sel, "FORMA_EMISSAO") == 1))
            Junta(naoImpressos, Texto(sel, "NUMERO_DOCUMENTO"));
      }
    }
    // The cancelled copy prints before the result is told, so that it
    // counts as printed only once it was.
    if (ultimaSituacao == "C" && tarja == 1) {
      // Closed and opened again so that it runs against the present content of key 5 and does not
      // keep the rows of an earlier use.
      rel.Q_DanfeConferencia.Close();
      rel.Q_DanfeConferencia.Open();
      if (!rel.Q_DanfeConferencia.IsEmpty()) {
        rel.tituloRelatorio(true);
        // The preview sets this same report to "Screen", so the device has to be set again before
        // each print.
        rel.Relatorio->DeviceType = "Printer";
        rel.Relatorio->ShowPrintDialog = false;
        rel.Relatorio->Print();
        impresso = true;
      }
    }
    ResultadoImpressao(naoImpressos, impresso);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The print ends here; what failed is told in the log.
    exibirLog(e.what(), ui::clRed);
  }
}

// The whole choice of tab runs inside the try, so a failure in whichever preview ends as a red
// line in the log, whereas the MDF-e and CT-e prints of imprimeFacade let theirs through to the
// caller.
void TF_eDoc::previewFacade() {
  try {
    if (ImportadoDFe()) {
      vTipo = "Visualizar";
      processarDFeImportado();
      return;
    }
    if (abaCTeVisivel())
      previewCTe();
    else if (abaMDFeVisivel())
      previewMDFe();  // eDocMDFeDocumentos.cpp
    else if (abaNFSeVisivel())
      previewNFSe();
    else
      previewNFe();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

namespace {

// Opens the merged file; a file the desktop cannot open is told in red.
void AbreMesclado(TF_eDoc& f, const std::vector<std::string>& arquivos, const std::string& prefixo) {
  // A single file goes through the merge too, so what opens is always a file named by prefix and
  // time, not the downloaded one.
  std::string mesclado = MesclaArquivosPDF(arquivos, NomeMesclado(prefixo));
  if (!AbreArquivo(mesclado)) f.exibirLog("Não foi possível abrir o arquivo " + mesclado, ui::clRed);
}

}  // namespace

// Works in two stages: the documents the manager can render are downloaded, merged and opened,
// then those left under key 5 are shown in a conference report. The active tab decides between
// NF-e and NFS-e throughout.
void TF_eDoc::previewNFe() {
  TRelatoriosImpressao& rel = Relatorios();
  bool nfse = PageControl1->ActivePage() == TabSheetNFSe;
  LimpaClausulaIn(5);
  habilitarBotoes(false, false);
  // These three are declared outside the try because the conference stage needs them after it.
  std::string ultimaSituacao;
  int tarja = 0;
  bool algum = false;
  try {
    // Placed inside the try so that it runs before the conference stage, which switches the
    // buttons off and on by itself. It also empties sDanfes, so the list must be used before this
    // block ends.
    core::ScopeGuard religa([this] {
      sDanfes.clear();
      habilitarBotoes(true, false);
    });
    db::TQuery& sel = selecionarNFe();
    if (sel.IsEmpty()) {
      Aviso(kNenhumSelecionado);
      return;
    }
    algum = true;
    if (!nfse) configurarImpressaoUnidadeTributada();
    sDanfes.clear();
    if (!nfse) exibirLog("Buscando documentos eletrônicos...", ui::clBlack);
    for (sel.First(); !sel.Eof(); sel.Next()) {
      std::string s = Texto(sel, "SITUACAO");
      ultimaSituacao = s;
      // Read for each row, so after the loop it holds the switch of the last row's company,
      // alongside that row's state in ultimaSituacao.
      tarja = ParametroVendas(sel.FieldByName("CODIGO_EMPRESA").Value(), "NFE_TARJA_CANCELADA");
      std::string numero = Texto(sel, "NUMERO_DOCUMENTO");
      // The same test as in imprimeFacade: only normal emission (1) in a state other than "A" is
      // left for the conference report.
      if (s != "A" && Inteiro(sel, "FORMA_EMISSAO") == 1) {
        InsereClausulaIn(5, sel.FieldByName("ID_NOTA_FISCAL").Value());
      } else {
        std::string chave = Texto(sel, "CHAVE_ACESSO");
        std::string destino = RetornaPastaTemporaria() + AjustaNomeArquivo(nfse ? numero : chave) + ".pdf";
        std::string r;
        if (nfse) {
          r = Imprime(Cliente, "nfse",
                      {{"NomeCidade", ParametrosEmpresa().cidade}, {"NumRPS", numero}, {"SerieRPS", Texto(sel, "SERIE")},
                       {"ChaveNota", chave}, {"url", "1"}});
        } else {
          exibirLog("Realizando download da NF-e " + numero + " ...", ui::clBlack);
          r = Imprime(Cliente, "nfe", {{"ChaveNota", chave}, {"url", "1"}, {"ModoImpressao", "PDF"}});
        }
        // A document the manager could not render is told and left out.
        try {
          Cliente.validaException(r);
          Cliente.BaixarArquivoManager(r, destino);
          // Reached only when both the reply check and the download succeeded, so the merge below
          // sees complete files only.
          sDanfes.push_back(destino);
        } catch (const core::Exception& e) {
          exibirLog("Falha no download do documento " + numero + ": " + e.Message(), ui::clRed);
        }
      }
      // Handles waiting window messages so that the log lines appear while the loop is still
      // downloading. User input is handled here as well, with the buttons switched off since the
      // start.
      ui::Application()->ProcessMessages();
    }
    if (!sDanfes.empty()) {
      if (!nfse) exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", ui::clBlack);
      AbreMesclado(*this, sDanfes, "Danfe");
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  // Still false only when an exception came before the selection was known to have rows; the empty
  // selection has already returned above. A failure later in the loop does not stop the conference
  // stage.
  if (!algum) return;

  // Conference stage.
  db::TQuery& conf = nfse ? rel.Q_DanfeConferenciaNFSe : rel.Q_DanfeConferencia;
  conf.Close();
  conf.Open();
  if (conf.IsEmpty()) return;
  // For NFS-e the state of the conference row replaces the one the selection loop left behind.
  if (nfse) ultimaSituacao = Texto(conf, "SITUACAO");
  // With the switch at 0 a cancelled document is refused. With 1 it goes on, and for an NF-e
  // tituloRelatorio(true) sets the title as in the cancelled copy that imprimeFacade prints.
  if (tarja == 0 && ultimaSituacao == "C") {
    Aviso("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");
    return;
  }
  report::TReport* r = nfse ? rel.RelatorioNFSe : rel.Relatorio;
  if (!nfse) rel.tituloRelatorio(ultimaSituacao == "C");
  habilitarBotoes(false, false);
  core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
  r->DeviceType = "Screen";
  r->Print();
}

// Nothing here says NFS-e: previewNFe finds it out from the active tab.
void TF_eDoc::previewNFSe() { previewNFe(); }

void TF_eDoc::previewCTe() {
  TRelatoriosImpressao& rel = Relatorios();
  // Key 5 takes the CT-es for the ordinary conference report and key 25 the manual ones; both are
  // emptied so that each report starts from this selection alone.
  LimpaClausulaIn(5);
  LimpaClausulaIn(25);
  habilitarBotoes(false, false);
  // Set in the loop and read after the try, so a failed download or merge still leaves the
  // conference reports to be shown.
  bool conferencia = false, manual = false;
  try {
    core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
    LimpaClausulaIn(1);
    bool viagem = PageControl1->ActivePage() == TabSheetViagem;
    Marcados(viagem ? *cxGridDBTViagem : *cxGridDBTCTeAvulso, "ID_CTE",
             [](const core::Variant& id) { InsereClausulaIn(1, id); });
    db::TQuery sel;
    AbreSelecao(sel, "Q_CTeSelecionado", kSqlCTeSelecionado);
    if (sel.IsEmpty()) {
      Aviso(kNenhumSelecionado);
      return;
    }
    std::vector<std::string> arquivos;
    for (; !sel.Eof(); sel.Next()) {
      std::string s = Texto(sel, "SITUACAO");
      // Not the NF-e rule: here "C" goes to the manager as "A" does, and the exception is emission
      // 5. State "E" with emission 1 goes to conference, "E" with emission 5 is requested from the
      // manager.
      if (s != "A" && s != "C" && Inteiro(sel, "FORMA_EMISSAO") != 5) {
        bool m = Inteiro(sel, "DOCUMENTO_MANUAL") != 0;
        InsereClausulaIn(m ? 25 : 5, sel.FieldByName("ID_CTE").Value());
        (m ? manual : conferencia) = true;
        continue;
      }
      std::string chave = Texto(sel, "CHAVE_ACESSO");
      std::string r = Imprime(Cliente, "cte", {{"ChaveNota", chave}, {"url", "1"}});
      try {
        // A failed document is logged and skipped; the others are still merged and opened.
        Cliente.validaException(r);
        std::string destino = RetornaPastaTemporaria() + AjustaNomeArquivo(chave) + ".pdf";
        Cliente.BaixarArquivoManager(r, destino);
        arquivos.push_back(destino);
      } catch (const core::Exception& e) {
        exibirLog("Falha no download do documento " + Texto(sel, "NUMERO_DOCUMENTO") + ": " + e.Message(), ui::clRed);
      }
    }
    if (!arquivos.empty()) AbreMesclado(*this, arquivos, "Dactes");
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  // One query serves both reports, so it is closed, given the other value of `manual` and opened
  // again for each: 0 for the ordinary report, 1 for the manual one. With no rows the report is
  // not shown.
  auto mostra = [&](int valorManual, report::TReport* r, DacteConferencia& eventos) {
    ReiniciaExecucoes(eventos);
    rel.Q_DacteConferencia.Close();
    rel.Q_DacteConferencia.ParamByName("manual").SetAsInteger(valorManual);
    rel.Q_DacteConferencia.Open();
    if (rel.Q_DacteConferencia.IsEmpty()) return;
    habilitarBotoes(false, false);
    core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
    r->DeviceType = "Screen";
    r->Print();
  };
  // A mixed selection shows both reports, one after the other. This is outside the try above, so
  // an error here is logged by previewFacade.
  if (conferencia) mostra(0, rel.DacteConferencia, *rel.eventosDacte);
  if (manual) mostra(1, rel.ppRCT, *rel.eventosRCT);
}

// --- documents received from third parties ----------------------------------------------------

void TF_eDoc::processarDFeImportado() {
  RichProgresso->Clear();
  // Works on the current row of Q_NotasDestinadas, one document per call; ticked rows play no
  // part.
  const db::TDataSet& dfe = Q_NotasDestinadas;
  std::string chave = Texto(dfe, "CHAVE_ACESSO");
  // The export reads the XML from the database and returns before ESPECIE is looked at; it makes
  // no request to the manager.
  if (vTipo == "Exportar") {
    db::TQuery q;
    consulta::Prepara(q, "Q_XMLMDeExportados",
        "SELECT ARQUIVO_ZIP_NOME, ARQUIVO_XML\n"
        "  FROM KORVA_NFE.DFE_XML_EXPORTADO\n"
        " WHERE CHAVE_ACESSO = :chave");
    q.ParamByName("chave").SetAsString(chave);
    q.Open();
    if (q.IsEmpty()) {
      exibirLog("Documento eletrônico ainda não disponibilizado pela Sefaz...", ui::clRed);
      return;
    }
    ui::TSaveDialog SalvarXMLDFe(nullptr);
    SalvarXMLDFe.Filter = "Xml Files (.xml)|.xml";
    SalvarXMLDFe.FileName = AjustaNomeArquivo(Texto(q, "ARQUIVO_ZIP_NOME")) + ".xml";
    // Only a confirmed dialog whose file was written is reported as saved.
    if (!SalvarXMLDFe.Execute() || SalvarXMLDFe.FileName.empty()) return;
    // Binary mode writes the XML byte for byte, without line-end conversion, and an existing file
    // of that name is replaced.
    std::ofstream saida(SalvarXMLDFe.FileName, std::ios::binary | std::ios::trunc);
    std::string xml = q.FieldByName("ARQUIVO_XML").AsString();
    saida.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    // Closed before the test because buffered data may reach the disk only now, so a write error
    // can first show here. A file that could not be opened fails the same test.
    saida.close();
    if (!saida) {
      exibirLog("Não foi possível gravar o arquivo " + SalvarXMLDFe.FileName, ui::clRed);
      return;
    }
    exibirLog("Documento eletrônico salvo na pasta selecionada...", ui::clGreen);
    return;
  }
  std::string especie = core::UpperCase(Texto(dfe, "ESPECIE"));
  // The comparison ignores case, and a document of another kind ends here without a message.
  if (especie != "NFE" && especie != "CTE") return;
  bool cte = especie == "CTE";
  std::string tipo = cte ? "cte" : "nfe";
  exibirLog("Buscando documento eletrônico...", ui::clBlack);
  exibirLog(std::string(cte ? "Realizando download da CT-e " : "Realizando download da NF-e ") +
                Texto(dfe, "NUMERO_DOCUMENTO") + " ...",
            ui::clBlack);
  if (vTipo == "Visualizar") {
    std::string r = cte ? Imprime(Cliente, tipo, {{"ChaveNota", chave}, {"url", "1"}})
                        : Imprime(Cliente, tipo, {{"ChaveNota", chave}, {"url", "1"}, {"ModoImpressao", "PDF"}});
    // This check returns true for an error reply instead of throwing, so the reply itself can be
    // logged and the download skipped.
    if (validaExceptionSemRetornarExcecao(r)) {
      exibirLog(r, ui::clRed);
      return;
    }
    std::string destino = RetornaPastaTemporaria() + AjustaNomeArquivo(chave) + ".pdf";
    // A failure here is not caught in this method: it skips the success line, and both facades log
    // it in red.
    Cliente.BaixarArquivoManager(r, destino);
    exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", ui::clGreen);
    AbreMesclado(*this, {destino}, cte ? "Dactes" : "Danfe");
  } else if (vTipo == "Imprimir") {
    // As in imprimeFacade, the CT-e goes with an empty printer name and the NF-e with the printer
    // chosen on the form.
    std::string r = cte ? Imprime(Cliente, tipo,
                                  {{"ChaveNota", chave}, {"Url", "2"}, {"Impressora", ""},
                                   {"ModoImpressao", "impressora"}, {"quantidade", "1"}})
                        : Imprime(Cliente, tipo,
                                  {{"ChaveNota", chave}, {"Impressora", impressoraEdocSelecionada()},
                                   {"ModoImpressao", "Impressora"}, {"quantidade", "1"}, {"Url", "0"}});
    if (validaExceptionSemRetornarExcecao(r)) {
      exibirLog(r, ui::clRed);
      return;
    }
    Informa("Documento impresso na impressora padrão!");
  }
}

}  // namespace nf::edoc
