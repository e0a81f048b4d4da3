// The NFS-e page of the manager: its selection and fixed status, the send of
// the RPS batch with the reply of each RPS, the consults of the manager's
// NFS-e view, the resolve, the discard and the e-mails. The shared road
// (TiposDocumento.cpp) runs these through the kind's row kTipoNFSe.
#include <cctype>

#include "edoc/TiposDocumento.h"
#include "edoc/TX2.h"
#include "edoc/eDoc.h"
#include "edoc/eDocSetaChaveNFSe.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

const char* const kVisaoNFSe = "TspdNFSe";

// The comparison is case-sensitive, so callers convert both sides to upper case when the reply's
// letter case may vary.
bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// A value read from a reply enters a request only in this shape: a number
// (an RPS's number, series or integration id) as plain digits, a handle as
// letters, digits, "-" and "_". Anything else could add a condition to a
// filter or a field to a form.
std::string SoDigitos(const std::string& valor, const char* oque) {
  std::string v = core::Trim(valor);
  // Eighteen digits fit in a signed 64-bit integer. An empty value is refused too, so a field
  // missing from a reply ends in an exception instead of a filter without a value.
  bool ok = !v.empty() && v.size() <= 18;
  // The characters are read as unsigned char because isdigit is undefined for negative values,
  // which accented bytes would give where char is signed.
  for (unsigned char c : v) ok = ok && std::isdigit(c);
  if (!ok) throw core::Exception(std::string("Retorno do Manager e-Doc inválido: ") + oque + " \"" + valor + "\"");
  return v;
}

std::string HandleValido(const std::string& valor) {
  std::string v = core::Trim(valor);
  bool ok = !v.empty() && v.size() <= 64;
  for (unsigned char c : v) ok = ok && (std::isalnum(c) || c == '-' || c == '_');
  if (!ok) throw core::Exception("Retorno do Manager e-Doc inválido: handle \"" + valor + "\"");
  return v;
}

// The text between `abre` and the next ")".
std::string EntreParenteses(const std::string& texto, const std::string& abre) {
  // From "rps(123) série(1)", the opening "rps(" yields "123". Without a closing parenthesis the
  // rest of the text is returned, and without the opening an empty string; SoDigitos then refuses
  // both unless only digits remain.
  size_t p = texto.find(abre);
  if (p == std::string::npos) return "";
  p += abre.size();
  size_t f = texto.find(')', p);
  return texto.substr(p, f == std::string::npos ? std::string::npos : f - p);
}

// Converts through an integer because to_string on a double writes six decimals: 1234.0 would
// become "1234.000000" in the filter.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

// --- page, selection and status ------------------------------------------------------------

void TF_eDoc::Q_NFSeAfterOpen(db::TDataSet& DataSet) {
  // The column may be absent from the data set, hence the null test. The mask shows thousands
  // separators and two decimals.
  if (db::TField* f = DataSet.FindField("VALOR_TOTAL")) f->DisplayFormat = "#,0.00";
}

db::TQuery& TF_eDoc::selecionarNFSe() {
  // The previous marks are cleared first, otherwise invoices from an earlier run would stay in the
  // list. A grid row is translated to its record before the id is read, as the two positions can
  // differ when the grid is sorted or filtered.
  LimpaClausulaIn(1);
  ui::TcxGridColumn* sel = cxGridNFSeDBTb->GetColumnByFieldName("SEL");
  const int linhas = cxGridNFSeDBTb->ViewRowCount();
  for (int i = 0; i < linhas; ++i)
    if (cxGridNFSeDBTb->DisplayText(i, *sel) == "1")
      InsereClausulaIn(1, cxGridNFSeDBTb->Data()->Value(cxGridNFSeDBTb->RecordOfRow(i), "ID_NOTA_FISCAL"));
  // Closed and reopened after the list is rebuilt, so that the query runs again. The returned
  // query is the form's shared one: the next selection replaces its rows.
  Q_NFeSelecionada.Close();
  Q_NFeSelecionada.Open();
  return Q_NFeSelecionada;
}

void TF_eDoc::validarStatusNFSe() {
  // The disabled button also serves as a guard: once this has begun, further calls return at once
  // until other code enables the button again.
  if (!btnAtualizaStatus->Enabled()) return;
  try {
    btnAtualizaStatus->SetEnabled(false);
    verificarCertificadoVencido("");
    // The NFS-e page always issues in the normal mode: nothing is asked.
    lblAmbiente->SetCaption("Produção");
    if (comboModo->Items.Count() > 0) comboModo->SetItemIndex(0);
    comboModo->SetEnabled(false);
    GroupBoxMotivoContingencia->SetVisible(false);
    lblSefaz->SetCaption("-");
    lblScan->SetCaption("-");
    // The status shown for this page is fixed, so there is nothing for the timer to refresh.
    TimerAtualizaStatus->SetEnabled(false);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(e.what());
  }
}

// --- send ------------------------------------------------------------------------------------

void TF_eDoc::enviarNFSeFacade() { enviarDocumentos(kTipoNFSe, selecionarNFSe()); }

void TF_eDoc::concluirEnvioNFSe(db::TQuery& selecao) {
  gerenciarBoletosNFe(selecao);
  atualizarSelecaoNFSe(selecao);
}

void TF_eDoc::atualizarSelecaoNFSe(db::TQuery& selecao) { remarcarSelecao(kTipoNFSe, selecao); }

// Works in two passes: the selected invoices are built into one batch and sent in a single
// request, then each line of the reply is settled on its own. The results are applied to the
// invoices line by line, so the record passed by the caller is left untouched.
bool TF_eDoc::enviarLoteNFSe(db::TQuery& selecao, TRetornoManager&) {
  const std::string cidade = ParametrosEmpresa().cidade;
  exibirLog(kTipoNFSe.envio.montando, ui::clBlack);
  core::TStringList lote;
  CabecalhoLote(kTipoNFSe, lote, "", cidade);
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    TNFe rps;
    rps.id_nota = static_cast<int32_t>(selecao.FieldByName("ID_NOTA_FISCAL").AsInteger());
    // Each invoice is marked as in process and its number updated before its RPS is generated.
    // This loop has no catch: an exception while building leaves the method before anything is
    // sent.
    marcarNFeEmProcessamento(rps.id_nota);
    atualizarNumeracaoNFe(selecao);
    gerarNFSe(rps);
    for (int i = 0; i < rps.NFe.Count(); ++i) lote.Add(rps.NFe[i]);
    exibirLog("NFSe " + consulta::Texto(selecao, "NUMERO_DOCUMENTO") + " adicionada ao lote.", ui::clBlack);
  }
  exibirLog("Enviando Lote...aguardando retorno...", ui::clBlack);
  const std::string resposta = Cliente.EnviarArquivo(kTipoNFSe.servico, TextoTX2(lote));
  // The line is taken by copy because it is replaced below by the reply of a consult, which is
  // what gets interpreted.
  for (std::string linha : LinhasRetorno(resposta)) {
    try {
      if (Contem(core::UpperCase(linha), core::UpperCase("EspdManNFSeJaExiste"))) {
        // An RPS the manager already holds is not treated as a failure: its number and series are
        // cut from the message and the existing record is consulted instead.
        linha = consultarNFSeDuplicada(linha);
      } else {
        const std::vector<std::string> campos = CamposRetorno(linha, Cliente.delimitador);
        const std::string handle = campos.empty() ? std::string() : campos[0];
        // A line with an empty first field ends the reading of the whole reply, not just of that
        // line.
        if (handle.empty()) break;
        // Runs before the handle is checked, so that an error reply shows the manager's message
        // and not a complaint about an invalid handle.
        Cliente.validaException(linha);
        const std::string seguro = HandleValido(handle);
        // The RPS of this line (its integration id), not the selection's last row.
        std::string numero;
        // Locate moves the selection to the invoice with this integration id, and both the number
        // and the series are read from that row. If it is not found, both stay empty in the
        // dialog.
        if (campos.size() > 1 && selecao.Locate("ID_NOTA_FISCAL", core::Variant(std::stod(
                                                                        SoDigitos(campos[1], "idIntegracao")))))
          numero = consulta::Texto(selecao, "NUMERO_DOCUMENTO");
        {
          // The dialog is modal, so the loop waits for the user at each RPS. The inner block
          // destroys it before the resolve is posted.
          auto dialogo = ui::CreateOwned<TF_eDocSetaChaveNFSe>(this);
          dialogo->edNFSe->SetText(numero);
          dialogo->cnpj = Cliente.Parametros.cnpj;
          dialogo->serie = numero.empty() ? std::string() : consulta::Texto(selecao, "SERIE");
          dialogo->ShowModal();
        }
        // Its reply is not read: the consult by handle tells the state.
        Cliente.Post(kTipoNFSe.servico, "resolve", {{"NomeCidade", "VessaroSP"}, {"Handle", seguro}});
        linha = consultarNFSePorHandle(seguro);
      }
      // From here linha is the reply of a consult on either path, so it needs its own check before
      // it is interpreted.
      Cliente.validaException(linha);
      TRetornoManager retorno;
      interpretarRetornoNFSe(linha, retorno);
      aplicarRetornoNFSe(retorno);
      exibirRetornoDocumento(retorno, "NFS-e");
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // A failure affects only its own line: it is logged, the selection is marked again and the
      // next RPS is handled. The method therefore returns true even when some lines failed, and
      // the log tells which.
      exibirLog(e.what(), ui::clRed);
      atualizarSelecaoNFSe(selecao);
    }
  }
  return true;
}

// --- consults and replies -------------------------------------------------------------------------

std::string TF_eDoc::consultarNFSePorHandle(const std::string& handle) {
  // The handle is checked here as well, so a caller may pass one exactly as it came from a reply.
  return Cliente.Get(kTipoNFSe.servico, "consulta",
                     {{"Campos", kTipoNFSe.consulta.campos},
                      {"visao", kVisaoNFSe},
                      {"Filtro", "handle=" + HandleValido(handle)}});
}

// The integration id is the invoice's own ID_NOTA_FISCAL, which is why a reply can be matched back
// to the selection.
std::string TF_eDoc::consultarNFSePorIntegracao(double id_nota) {
  return Cliente.Get(kTipoNFSe.servico, "consulta",
                     {{"Campos", kTipoNFSe.consulta.campos},
                      {"visao", kVisaoNFSe},
                      {"Filtro", "idintegracao=" + Inteiro(id_nota)}});
}

// All three values must be plain digits: an empty or lettered series throws before any request is
// made.
std::string TF_eDoc::consultarNFSePorRps(const std::string& cnpj, const std::string& numero,
                                         const std::string& serie) {
  return Cliente.Get(kTipoNFSe.servico, "consulta",
                     {{"Campos", kTipoNFSe.consulta.campos},
                      {"Visao", kVisaoNFSe},
                      {"Filtro", "cnpj=" + SoDigitos(cnpj, "cnpj") + " and nrps=" + SoDigitos(numero, "rps") +
                                     " and serie=" + SoDigitos(serie, "série")}});
}

std::string TF_eDoc::consultarNFSeDuplicada(const std::string& mensagem) {
  return consultarNFSePorRps(Cliente.Parametros.cnpj, EntreParenteses(mensagem, "rps("),
                             EntreParenteses(mensagem, "série("));
}

void TF_eDoc::interpretarRetornoNFSe(const std::string& linha, TRetornoManager& retorno, double id) {
  // The NFS-e view has no code column: an empty one goes where the reader
  // expects it, so that the reason, the state and the rest stay in place.
  const std::string& d = Cliente.delimitador;
  std::string comCodigo = linha;
  size_t p1 = d.empty() ? std::string::npos : linha.find(d);
  size_t p2 = p1 == std::string::npos ? std::string::npos : linha.find(d, p1 + d.size());
  // The second delimiter is doubled: "a|b|c" has it at position 3 and becomes "a|b||c", with an
  // empty third field. A line with fewer than two delimiters, such as a plain message, passes
  // unchanged.
  if (p2 != std::string::npos) comCodigo.insert(p2, d);
  // A row without an integration id (found by its number) is the invoice's own.
  retorno = converterSituacaoManager(comCodigo, id);
  // In this view the chaveAcesso field carries the integration id. When present it takes
  // precedence over the id passed in, so the result is applied to the invoice the manager names.
  if (!retorno.chaveAcesso.empty()) retorno.id_documento = std::stod(SoDigitos(retorno.chaveAcesso, "idIntegracao"));
  const std::string s = core::UpperCase(retorno.situacao);
  // Both states mean that the manager holds the RPS without an issued NFS-e. They become "D",
  // which aplicarRetornoNFSe answers by discarding it there and reopening the invoice for editing.
  if (s == "REGISTRADA" || s == "PENDENTE") retorno.situacao = "D";
  if (retorno.descricaoRetorno.empty()) retorno.descricaoRetorno = retorno.descricaoSituacao;
}

// Carries the manager's state over to the invoice. A state outside these five letters changes
// nothing, so the invoice keeps the one it had.
void TF_eDoc::aplicarRetornoNFSe(const TRetornoManager& retorno) {
  const std::string& s = retorno.situacao;
  const double id = retorno.id_documento;
  if (s == "A") {
    marcarNFeAutorizada(retorno);
  } else if (s == "G") {
    denegarNFe(id);
  } else if (s == "C") {
    setarSituacaoNFeCancelada(id, retorno.chaveAcesso, retorno.protocoloCancelamento, retorno.dataCancelamento);
  } else if (s == "P") {
    marcarNFeEmProcessamento(id);
  } else if (s == "D") {
    // The discard comes first and throws on failure, so the invoice does not return to editing
    // while the manager may still hold its RPS.
    descartarNFSe(id);
    marcarNFeEmDigitacao(id);
  }
}

std::string TF_eDoc::buscarHandleNFSe(double id_nota) {
  const std::string cnpj = Cliente.Parametros.cnpj;
  const std::string id = Inteiro(id_nota);
  std::string resposta = Cliente.Get(kTipoNFSe.servico, "consulta",
                                     {{"limite", "1"},
                                      {"Campos", "handle"},
                                      {"Visao", kVisaoNFSe},
                                      {"Filtro", "cnpj=" + SoDigitos(cnpj, "cnpj") + " and idintegracao=" + id}});
  // "Nothing found" arrives as ordinary text, so it is turned into an exception here; otherwise
  // the message would be returned as if it were a handle.
  if (Contem(core::UpperCase(resposta), "NENHUM"))
    throw core::Exception("NFSe não encontrada no Manager e-Doc! CNPJ " + cnpj + "Código Integração: " + id);
  return core::Trim(resposta);
}

void TF_eDoc::descartarNFSe(double id_nota) {
  try {
    // The lookup returns the reply as text, and HandleValido stops anything not shaped like a
    // handle, such as a message with spaces, before the discard is posted.
    const std::string handle = HandleValido(buscarHandleNFSe(id_nota));
    std::string resposta = Cliente.Post(kTipoNFSe.servico, "descarta", {{"NomeCidade", "Vessaro"}, {"handle", handle}});
    Cliente.validaException(resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao descartar NFse do Manager e-Doc!" + std::string(e.what()));
  }
}

// --- resolve -------------------------------------------------------------------------------------

void TF_eDoc::resolverNFSeFacade() { resolverDocumentos(kTipoNFSe, selecionarNFSe()); }

// Settles each selected invoice by the state the manager reports, trying two searches: first by
// integration id, then by the company's CNPJ with the RPS number and series. Only when both find
// nothing does the invoice go back to editing to be sent again.
void TF_eDoc::resolverLoteNFSe(db::TQuery& selecao) {
  exibirLog("Resolvendo...", ui::clBlack);
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    const double id = selecao.FieldByName("ID_NOTA_FISCAL").AsFloat();
    try {
      exibirLog("NFSe " + consulta::Texto(selecao, "NUMERO_DOCUMENTO"), ui::clBlack);
      exibirLog("Consultando primeira tentativa...", ui::clBlack);
      std::string resposta = consultarNFSePorIntegracao(id);
      // An error reply must not count as "not found", since that would reopen an invoice the
      // manager may already hold. It goes to the catch instead, and the invoice's state is left
      // alone.
      Cliente.validaException(resposta);
      if (Contem(core::UpperCase(resposta), "NENHUM")) {
        exibirLog("  NFSe não localizada...", ui::clBlack);
        exibirLog("Consultando segunda tentativa......", ui::clBlack);
        resposta = consultarNFSePorRps(Cliente.Parametros.cnpj, consulta::Texto(selecao, "NUMERO_DOCUMENTO"),
                                       consulta::Texto(selecao, "SERIE"));
        Cliente.validaException(resposta);
      }
      // Tests whichever reply came last, so a hit on the first search skips the second and lands
      // here directly.
      if (!Contem(core::UpperCase(resposta), "NENHUM")) {
        exibirLog("Resolvendo NFSe...", ui::clBlack);
        TRetornoManager retorno;
        // The invoice's id is passed along because a row found by number may have no integration
        // id of its own.
        interpretarRetornoNFSe(resposta, retorno, id);
        aplicarRetornoNFSe(retorno);
        exibirRetornoDocumento(retorno, "NFS-e");
      } else {
        marcarNFeEmDigitacao(id);
        exibirLog("  NFSe não localizada, envie-a novamente...", ui::clBlack);
      }
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // One invoice's failure is logged and the loop goes on to the next; only an abort stops the
      // whole run.
      exibirLog(e.what(), ui::clRed);
      atualizarSelecaoNFSe(selecao);
    }
  }
}

// --- e-mail ------------------------------------------------------------------------------------

void TF_eDoc::gerenciaReenvioemailsNFSe() { reenviarEmails(kTipoNFSe); }

void TF_eDoc::verificaSelecaoReenviarEmailNFSe(db::TDataSet& selecao) {
  verificaAutorizadasOuCanceladas(kTipoNFSe, selecao, kTipoNFSe.email.recusaAntes, kTipoNFSe.email.recusaDepois);
}

void TF_eDoc::gerenciaEnvioemailsNFSe(db::TQuery& selecao) {
  // The buttons stay disabled while the messages go out, so the user cannot start another
  // operation on the same selection.
  habilitarBotoes(false, false);
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    enviarEmailNFSe(selecao.FieldByName("ID_NOTA_FISCAL").AsFloat(), consulta::Texto(selecao, "NOME_DEST"),
                    consulta::Texto(selecao, "NUMERO_DOCUMENTO"), consulta::Numero(selecao, "ID_ENTIDADE_DEST"));
  habilitarBotoes(true, true);
}

void TF_eDoc::enviarEmailNFSe(double id_nota, const std::string& nome, const std::string& numero,
                              double id_entidade) {
  enviarEmailDocumento(kTipoNFSe, "", nome, numero, id_entidade, id_nota);
}

void TF_eDoc::camposEmailNFSe(double id_nota, CamposManager& campos) {
  // The manager finds the NFS-e by its handle, which is looked up for each message. If the invoice
  // is not there, the lookup throws and no field is added.
  campos.emplace_back("Handle", buscarHandleNFSe(id_nota));
  campos.emplace_back("CNPJ", Cliente.Parametros.cnpj);
  campos.emplace_back("NomeCidade", Cliente.Parametros.cidade);
}

void TF_eDoc::concluirEmailNFSe(db::TQuery&) { habilitarBotoes(true, true); }

}  // namespace nf::edoc
