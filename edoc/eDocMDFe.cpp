// The manifest's (MDF-e) tab: opening it for the manifests of key list 16,
// the selection, the emission form, the mode and the service status, the
// send's load-list check, the state setters and the application of the
// manager's replies. The send and the resolve themselves are the shared
// roads of TiposDocumento.cpp, read through the kTipoMDFe row.
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2MDFeSql.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Links the manifest tab to the document manager and to KORVA_FIS.MDFE. Ticked grid rows become a
// key list, the key list feeds Q_MDFeSelecionado, and that selection goes through the load-list
// check to the shared send, or straight to the shared resolve. For each row put in a batch, the
// emission form and the processing state are written before its text is built. Replies take one
// path: the XML is stored first, then the one-letter state picks a setter, and last a coloured
// line goes to the log. Failures pass as exceptions, with EAbort let through untouched.
bool TemExcecao(const std::string& texto) { return core::UpperCase(texto).find("EXCEPTION") != std::string::npos; }

void LigaId(db::TQuery& q, double id) { q.ParamByName("ID_MDFE").SetAsFloat(id); }

}  // namespace

// --- opening the tab ----------------------------------------------------------------------------

void TF_eDoc::gerenciarMDFe() {
  MostraSomente(TabSheetMDFe);
  // The window serves several kinds of document, so this page sets its buttons both ways instead
  // of relying on what another page left. The casts give the list a single element type.
  for (ui::TControl* c : {static_cast<ui::TControl*>(Panel4), static_cast<ui::TControl*>(btnEncerra),
                          static_cast<ui::TControl*>(btnPreview), static_cast<ui::TControl*>(btnExporta)})
    c->SetVisible(true);
  for (ui::TControl* c :
       {static_cast<ui::TControl*>(btnInserirCondutor), static_cast<ui::TControl*>(btnComprovante),
        static_cast<ui::TControl*>(btnInutiliza), static_cast<ui::TControl*>(btnDocumentos),
        static_cast<ui::TControl*>(btnTermoCompromisso), static_cast<ui::TControl*>(BtnCertificados)})
    c->SetVisible(false);
  lblImpressao->SetCaption("DAMDFE");
  lblImpressao->Left = 350;
  btnPreview->Left = 351;
  btnImprime->Left = 429;
  Q_MDFe.Close();
  Q_MDFe.Open();
  // Must come before the manager is prepared, since that step reads the tax number from the
  // current row; with no manifests the window is not shown by this method.
  if (Q_MDFe.IsEmpty()) {
    PaginaSemDocumentos("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    return;
  }
  ParametrosAbertos = false;
  PreparaPaginaComManager("mdfe", Q_MDFe.FieldByName("EMITENTE_CNPJ").Value());
  montarListaModoMDFe();
  ShowModal();
}

// The order of the entries is a rule: 0 is normal and 1 is contingency, and both
// retornarFormaEmissaoMDFe and tratarStatusMDFe depend on those positions.
void TF_eDoc::montarListaModoMDFe() {
  comboModo->Items.Clear();
  comboModo->SetItemIndex(-1);
  comboModo->Items.Add("Normal");
  comboModo->Items.Add("Contingência");
}

void TF_eDoc::Q_MDFeAfterOpen(db::TDataSet& DataSet) {
  // FindField gives null for a column the query does not have, so a missing total is skipped
  // instead of raising an error.
  if (db::TField* f = DataSet.FindField("TOTAL_VALOR_MERCADORIA_TRANSP")) f->DisplayFormat = "#,0.00";
  if (db::TField* f = DataSet.FindField("TOTAL_QUANTIDADE_DOC")) f->DisplayFormat = "#,0";
  mostrarInserirCondutor();  // the driver button follows the listed manifests
}

// --- selection ------------------------------------------------------------------------------------

db::TQuery& TF_eDoc::selecionarMDFe() {
  // The list is kept between calls, so it must be emptied or the earlier selection would be added
  // to this one.
  LimpaClausulaIn(1);
  ui::TcxGridColumn* sel = cxGridDBTVMDFe->GetColumnByFieldName("SEL");
  int linhas = cxGridDBTVMDFe->ViewRowCount();
  // Walks the rows of the view, not of the query. RecordOfRow translates the position, because
  // sorting or filtering can make row 0 of the view a different record.
  for (int i = 0; i < linhas; ++i)
    if (cxGridDBTVMDFe->DisplayText(i, *sel) == "1")
      InsereClausulaIn(
          1, core::Variant(cxGridDBTVMDFe->Data()->Value(cxGridDBTVMDFe->RecordOfRow(i), "ID_MDFE").AsFloat()));
  // The SQL is set at first use only; the close and open that follow make the query read the key
  // list just filled.
  if (Q_MDFeSelecionado.SQL.Count() == 0)
    consulta::Prepara(Q_MDFeSelecionado, "Q_MDFeSelecionado", sqlmdfe::Q_MDFeSelecionado);
  Q_MDFeSelecionado.Close();
  Q_MDFeSelecionado.Open();
  // Returns the member itself, not a copy, so the next call changes the selection under anyone
  // still holding it.
  return Q_MDFeSelecionado;
}

void TF_eDoc::marcarTodosMDFe(int valor) {
  MarcaVisao(Q_MDFe, *cxGridDBTVMDFe, "NUMERO_MDFE", "NUMERO_MDFE", valor, true);
}

void TF_eDoc::inverterSelecaoMDFe() { InverteVisao(Q_MDFe, *cxGridDBTVMDFe, "NUMERO_MDFE", "NUMERO_MDFE"); }

// Reloads the list and ticks again the manifests of an earlier selection, so the user keeps the
// selection after a refresh.
void TF_eDoc::reselecionarMDFe(db::TQuery& selecao) {
  try {
    Q_MDFe.Close();
    Q_MDFe.Open();
    db::TDatabase& banco = db::DatabaseByName(kDataBase);
    // Discards whatever an open transaction still holds, so callers must have committed what they
    // want to keep.
    if (banco.InTransaction()) banco.Rollback();
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
      try {
        // A manifest that is no longer listed after the reload is passed over, and the loop moves
        // to the next one.
        if (!Q_MDFe.Locate("ID_MDFE", selecao.FieldByName("ID_MDFE").Value())) continue;
        Q_MDFe.Edit();
        Q_MDFe.FieldByName("SEL").SetAsInteger(1);
        Q_MDFe.Post();
      } catch (const core::EAbort&) {
        throw;
      } catch (const std::exception&) {
        // A failed tick ends the loop quietly; the ticks already made stay.
        break;
      }
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clBlack);
  }
}

// --- emission form, mode and status -------------------------------------------------------------

void TF_eDoc::retornarFormaEmissaoMDFe(TFormaEmissao& forma) {
  forma = TFormaEmissao();
  // Only position 1 means contingency. Both 0 and -1, no choice yet, give form 1.
  if (comboModo->ItemIndex() == 1) {
    forma.codigo = 2;
    forma.descricao = "CONTINGENCIA";
  } else {
    forma.codigo = 1;
    forma.descricao = "NORMAL";
  }
  // Read in either mode; the update in setarFormaEmissaoMDFe stores it only for form 2.
  forma.MotivoContingencia = obterMotivoContingencia();
}

void TF_eDoc::alterarModoMDFe(const std::string& modo) {
  try {
    RichProgresso->Clear();
    exibirLog("Solicitando alteração de modo ...", ui::clBlack);
    std::string retorno = Cliente.Get("mdfe", "modo", {{"Modo", modo}});
    exibirLog("recuperando retorno ...", ui::clBlack);
    // Both checks come before the controls change, so a refused request does not announce a new
    // mode.
    Cliente.validaException(retorno);
    validarModo(retorno);
    // Case does not matter here, and a mode other than NORMAL is treated as contingency, which
    // needs the reason box.
    if (core::UpperCase(modo) != "NORMAL") {
      GroupBoxMotivoContingencia->SetVisible(true);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
    } else {
      GroupBoxMotivoContingencia->SetVisible(false);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Normal", ui::TMsgDlgType::mtInformation, ui::mbOK);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r" +
                       std::string(e.what()),
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // Reads the status again so that the combo returns to the mode the manager really has, instead
    // of the one that failed; it does nothing while the status button is disabled.
    validarStatusMDFe();
  }
}

void TF_eDoc::validarStatusMDFe() {
  // The disabled button doubles as a lock: while it is off, further calls return without asking
  // the manager.
  if (!btnAtualizaStatus->Enabled()) return;
  btnAtualizaStatus->SetEnabled(false);
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  try {
    std::string retorno = Cliente.Get("mdfe", "status");
    // When this returns true the reply is neither validated nor parsed.
    if (verificarCertificadoVencido(retorno)) return;
    Cliente.validaException(retorno);
    tratarStatusMDFe(retorno);
    // The progress text is cleared only after success, so the messages of a failed query remain
    // readable.
    RichProgresso->Clear();
    TimerAtualizaStatus->SetEnabled(true);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(e.what());
  }
}

void TF_eDoc::tratarStatusMDFe(const std::string& retorno) {
  // The reply is read from front to back: t is cut forward at each mark, so the steps cannot
  // change places.
  std::string t = Depois(retorno, "AMBIENTE=");
  lblAmbiente->SetCaption(SemMarcas(Antes(t, "MODOATUAL")));
  t = Depois(t, "MODOATUAL=");
  const bool normal = core::UpperCase(t.substr(0, 10)).find("NORMAL") != std::string::npos;
  // Takes 6 characters for Normal and 12 otherwise. The next line only asks whether the result is
  // exactly "Normal", so other text selects position 1.
  const std::string modo = core::Trim(t.substr(0, normal ? 6 : 12));
  comboModo->SetItemIndex(modo != "Normal" ? 1 : 0);
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
  t = Depois(t, "NORMAL=", 3);
  lblSefaz->SetCaption(SemMarcas(Antes(t, "[Estatística]")));
}

// --- send ---------------------------------------------------------------------------------------------

void TF_eDoc::enviarMDFeFacade(db::TQuery& selecao) {
  // An empty selection skips the check and goes to enviarDocumentos as it is.
  if (!selecao.IsEmpty()) {
    selecao.First();
    db::TQuery q;
    consulta::Abre(q, "Q_NotaRomaneioMDFe", sqlmdfe::Q_NotaRomaneioMDFe, [&](db::TQuery& c) {
      c.ParamByName("ID_MDFE").SetValue(selecao.FieldByName("ID_MDFE").Value());
      c.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(selecao.FieldByName("SEQUENCIAL_ROMANEIO").Value());
    });
    // A row returned here is a note that blocks sending; one is enough to stop the whole send
    // before a batch is built.
    if (!q.IsEmpty()) {
      Aviso("Atenção! Não foi possível transmitir MDFe: Documento " + consulta::Texto(selecao, "NUMERO_MDFE") +
            "\rPossui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
      core::Abort();
    }
  }
  enviarDocumentos(kTipoMDFe, selecao);
}

bool TF_eDoc::validarSelecaoMDFe(const std::string& operacao) {
  // Tests the member query, not an argument, so selecionarMDFe must have filled it beforehand.
  return verificaSelecao(kTipoMDFe, Q_MDFeSelecionado, operacao);
}

void TF_eDoc::resolverLoteMDFe(db::TQuery& selecao) { resolverDocumentos(kTipoMDFe, selecao); }

void TF_eDoc::consultarMDFe(const std::string& chave, TRetornoManager& retorno, double id) {
  consultarDocumento(kTipoMDFe, chave, id, retorno);
}

void TF_eDoc::setarFormaEmissaoMDFe(double id_mdfe, TMDFe& mdfe) {
  TFormaEmissao forma;
  retornarFormaEmissaoMDFe(forma);
  // A CASE without ELSE gives null, so going back to form 1 also erases the contingency date and
  // reason of an earlier attempt. The block commits by itself.
  BlocoSituacao(
      kTipoMDFe,
      "BEGIN\n"
      "  UPDATE KORVA_FIS.MDFE\n"
      "     SET FORMA_EMISSAO = :FORMA_EMISSAO,\n"
      "         CONTINGENCIA_DATA = CASE WHEN :FORMA_EMISSAO = 2 THEN SYSDATE END,\n"
      "         CONTINGENCIA_JUSTIFICATIVA = CASE WHEN :FORMA_EMISSAO = 2 THEN :MOTIVO END\n"
      "   WHERE ID_MDFE = :ID_MDFE;\n"
      "  COMMIT;\n"
      "END;",
      [&](db::TQuery& q) {
        // The SQL uses this parameter three times, but it is set once, by name.
        q.ParamByName("FORMA_EMISSAO").SetAsInteger(forma.codigo);
        q.ParamByName("MOTIVO").SetAsString(forma.MotivoContingencia);
        LigaId(q, id_mdfe);
      },
      "Problemas ao setar a forma de Emissão do MDFe! ");
  // Travels in mdfe to montarTX2MDFe, which adicionarMDFeAoLote calls next with the same object.
  mdfe.descricaoFormaEmissao = forma.descricao;
}

bool TF_eDoc::adicionarMDFeAoLote(db::TQuery& selecao, core::TStringList& lote) {
  TMDFe mdfe;
  const double id = selecao.FieldByName("ID_MDFE").AsFloat();
  mdfe.id_mdfe = static_cast<int32_t>(id);
  // Committed before the text is built, so if a later step throws, the manifest keeps its new
  // emission form.
  setarFormaEmissaoMDFe(id, mdfe);
  setarSituacaoMDFeProcessamento(id);
  montarTX2MDFe(mdfe, numeroLoteAtual_);
  lote.AddStrings(mdfe.MDFe);
  return true;
}

// --- replies ------------------------------------------------------------------------------------------

void TF_eDoc::aplicarRetornoMDFe(const TRetornoManager& r, bool resolve) {
  // Comes before the state is looked at, so a reply with an unknown letter still stores its XML
  // and changes nothing else.
  gravarXMLMDFe(r);
  const std::string& s = r.situacao;
  if (s == "E") {
    setarSituacaoMDFeEncerrado(r);
  } else if (s == "A") {
    setarSituacaoMDFeAutorizado(r);
  } else if (s == "G") {
    setarSituacaoMDFeDenegado(r);
  } else if (s == "C") {
    setarSituacaoMDFeCancelado(r, r.chaveAcesso);
  } else if (s == "P") {
    // Needs only the id, because the processing state takes no data from the reply.
    setarSituacaoMDFeProcessamento(r.id_documento);
  } else if (s == "D" && resolve) {
    // A D reply acts only when resolving: the row goes back to typing first and the manager's copy
    // is discarded after. If the discard fails it throws, with the row already changed.
    setarSituacaoMDFeDigitacao(r.id_documento);
    descartarMDFe(r.chaveAcesso);
  }
}

// Passing false keeps a D reply to a send from reaching the reset and discard; aplicarResolveMDFe
// passes true and is otherwise the same.
void TF_eDoc::aplicarEnvioMDFe(const TRetornoManager& r) {
  aplicarRetornoMDFe(r, false);
  exibirRetornoMDFe(r);
}

void TF_eDoc::aplicarResolveMDFe(const TRetornoManager& r) {
  aplicarRetornoMDFe(r, true);
  exibirRetornoMDFe(r);
}

// Only writes the error in red and raises nothing, so the caller can go on.
void TF_eDoc::falhaAplicacaoMDFe(double, const std::exception& erro) { exibirLog(erro.what(), ui::clRed); }

void TF_eDoc::exibirRetornoMDFe(const TRetornoManager& r) {
  const std::string inicio = "MDFe: " + r.numero_documento + " : Resultado: ";
  const std::string& s = r.situacao;
  // In contingency a manifest still in processing is an expected result, so it is shown in green
  // and without the return code, like a cancellation.
  if (s == "C" || (s == "P" && r.descricaoFormaEmissao == "CONTINGENCIA")) {
    exibirLog(inicio + r.descricaoRetorno, ui::clGreen);
    return;
  }
  ui::TColor cor = ui::clBlack;
  // P arrives here only outside contingency, since the other case has returned above. A letter not
  // named here stays black.
  if (s == "P" || s == "D" || s == "G") cor = ui::clRed;
  else if (s == "A" || s == "E") cor = ui::clGreen;
  exibirLog(inicio + core::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno, cor);
}

// Uses the XML in the reply and asks the manager by access key only when the reply brought none.
void TF_eDoc::gravarXMLMDFe(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = Cliente.Get("mdfe", "consulta",
                        {{"limite", "1"}, {"Campos", "xml"}, {"Visao", "TspdMDFe"}, {"Filtro", "chave=" + r.chaveAcesso}});
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception&) {
      // A failed query counts as no XML, so the method returns below without touching the row.
      xml.clear();
    }
  }
  const bool excecao = TemExcecao(xml);
  // Two blanks replace the error text. They are not empty, so they pass the next test, and the
  // update writes them only where the row has no XML yet.
  if (excecao) xml = "  ";
  if (xml.empty()) return;
  // An error reply never replaces the XML a manifest already holds.
  BlocoSituacao(
      kTipoMDFe,
      "BEGIN\n"
      "  UPDATE KORVA_FIS.MDFE\n"
      "     SET ARQUIVO_MDFE = :ARQUIVO_MDFE\n"
      "   WHERE ID_MDFE = :ID_MDFE\n"
      "     AND (:EXCECAO = 0 OR TRIM(ARQUIVO_MDFE) IS NULL);\n"
      "  COMMIT;\n"
      "END;",
      [&](db::TQuery& q) {
        q.ParamByName("ARQUIVO_MDFE").SetAsString(xml);
        // With 0 the new XML replaces what is stored; with 1 the WHERE clause limits the write to
        // rows whose XML is null or blank.
        q.ParamByName("EXCECAO").SetAsInteger(excecao ? 1 : 0);
        LigaId(q, r.id_documento);
      },
      "Problemas ao setar o XML no MDFe!\r");
}

// Returns the cancellation XML, or empty text when it cannot be had; apart from EAbort, no error
// leaves this method.
std::string TF_eDoc::recuperarXMLCancelamentoMDFe(const std::string& chave) {
  try {
    std::string r = Cliente.Get("mdfe", "consulta",
                                {{"limite", "1"},
                                 {"Campos", "xmlcancdestinatario"},
                                 {"Visao", "TspdMDFe"},
                                 {"Filtro", "chave=" + chave}});
    Cliente.validaException(r);
    // Drops the first nine characters. The size test matters because substr(9) throws on a text
    // shorter than that.
    r = r.size() > 9 ? r.substr(9) : std::string();
    const std::string fecho = "</procCancMDFe>";
    // The cut falls right after the closing tag, which is 15 characters long: found at position
    // 100, it leaves a text of 115 characters.
    size_t p = r.find(fecho);
    // Without its closing tag the text is not a cancellation XML: nothing is kept.
    return p == std::string::npos ? std::string() : r.substr(0, p + fecho.size());
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
    // The caller goes on and records the cancellation with no XML, rather than losing the state
    // change.
    return "";
  }
}

void TF_eDoc::descartarMDFe(const std::string& chave) {
  try {
    std::string r = Cliente.Post("mdfe", "descarta", {{"chaveNota", chave}});
    // The call may return normally with an error in its text; this turns such a reply into an
    // exception.
    Cliente.validaException(r);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao descartar MDFe do Manager e-Doc!" + std::string(e.what()));
  }
}

// --- state setters --------------------------------------------------------------------------------

void TF_eDoc::setarSituacaoMDFeProcessamento(double id_mdfe) {
  GravaSituacao(kTipoMDFe, kTipoMDFe.situacoes.processamento, id_mdfe);
}

void TF_eDoc::setarSituacaoMDFeDigitacao(double id_mdfe) {
  GravaSituacao(kTipoMDFe, kTipoMDFe.situacoes.digitacao, id_mdfe);
}

void TF_eDoc::setarSituacaoMDFeAutorizado(const TRetornoManager& r) {
  // aplicarRetornoMDFe has already tested the letter; the guard protects against a direct call
  // with another state, which does nothing.
  if (r.situacao != "A") return;
  // Passes the reply along as well, unlike the denied state below, which gives only the id.
  GravaSituacao(kTipoMDFe, kTipoMDFe.situacoes.autorizada, r.id_documento, &r);
}

void TF_eDoc::setarSituacaoMDFeDenegado(const TRetornoManager& r) {
  GravaSituacao(kTipoMDFe, kTipoMDFe.situacoes.denegada, r.id_documento);
}

void TF_eDoc::setarSituacaoMDFeEncerrado(const TRetornoManager& r) {
  if (r.situacao != "E") return;
  // The closing date arrives as text and must be day first with a 24-hour clock, or TO_DATE raises
  // an error; an empty text stores a null date. USER is the database session's user.
  BlocoSituacao(
      kTipoMDFe,
      "BEGIN\n"
      "  UPDATE KORVA_FIS.MDFE\n"
      "     SET SITUACAO_MDFE = 'E',\n"
      "         DATA_ENCERRAMENTO = TO_DATE(:DATA_ENCERRAMENTO, 'dd/MM/YYYY HH24:MI:ss'),\n"
      "         NUMERO_PROTOCOLO_ENCERRAMENTO = :NUMERO_PROTOCOLO_ENCERRAMENTO,\n"
      "         USUARIO_ENCERRAMENTO = USER\n"
      "   WHERE ID_MDFE = :ID_MDFE;\n"
      "  COMMIT;\n"
      "END;",
      [&](db::TQuery& q) {
        q.ParamByName("DATA_ENCERRAMENTO").SetAsString(r.dataEncerramento);
        q.ParamByName("NUMERO_PROTOCOLO_ENCERRAMENTO").SetAsString(r.protocoloEncerramento);
        LigaId(q, r.id_documento);
      },
      "Problemas ao setar a MDFe para Encerrada\r");
}

void TF_eDoc::setarSituacaoMDFeCancelado(const TRetornoManager& r, const std::string& chave) {
  TRetornoManager atual;
  // Asks the manager again because the cancellation date is taken from this newer reply, not from
  // r. Both lookups are finished before the block runs, so replication mode is not held on during
  // them.
  consultarMDFe(chave, atual, r.id_documento);
  const std::string xml = recuperarXMLCancelamentoMDFe(chave);
  // Replication mode is on only around the update and its commit. The handler turns it off before
  // raising again, so a failed update does not leave the session in that mode.
  BlocoSituacao(
      kTipoMDFe,
      "BEGIN\n"
      "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
      "  UPDATE KORVA_FIS.MDFE\n"
      "     SET SITUACAO_MDFE = 'C',\n"
      "         USUARIO_CANCELAMENTO = USER,\n"
      "         XML_CANCELAMENTO = :XML_CANCELAMENTO,\n"
      "         DATA_CANCELAMENTO = TO_DATE(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')\n"
      "   WHERE ID_MDFE = :ID_MDFE;\n"
      "  COMMIT;\n"
      "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "EXCEPTION\n"
      "  WHEN OTHERS THEN\n"
      "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "    RAISE;\n"
      "END;",
      [&](db::TQuery& q) {
        q.ParamByName("XML_CANCELAMENTO").SetAsString(xml);
        q.ParamByName("DATA_CANCELAMENTO").SetAsString(atual.dataCancelamento);
        LigaId(q, r.id_documento);
      },
      "Problemas ao setar a MDFe Cancelado\r");
}

}  // namespace nf::edoc
