// Emission modes of the NF-e, the service status of the document manager
// and its timer, the certificate expiry, the contingency reasons, and the
// manager form's side of the EPEC contingency control.
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/eDoc.h"
#include "edoc/eDocContingenciaEPEC.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Keeps the form's list of emission modes in step with the manager, which holds the mode in force,
// and shows service status, certificate expiry and the EPEC control. A mode picked in the list
// goes from comboModoChange, which turns back disabled items, to comboModoCloseUp, which confirms
// it and sends it through the routine of the visible tab. In the other direction, lerModoManager
// and validarStatus turn the manager's reply into a list position. Those positions are shared
// knowledge: the methods rely on the order in which carregarModosNFe adds the items. Two timers
// take part, one giving the status button back and one refreshing the count of pending EPEC
// documents.
bool Pais5860() {
  core::Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  return !pais.IsNullOrEmpty() && pais.AsInteger() == 5860;
}

// Added to the text of a disabled item, so such an item can no longer be recognised by comparing
// its text with the plain mode name.
constexpr const char* kDesabilitado = " (Desabilitado)";

}  // namespace

// --- the mode list ------------------------------------------------------------------------

void TF_eDoc::carregarModosNFe() {
  // The contingency service comes from the company's parameters, and SVC-RS stands in when none is
  // set, so position 2 is always filled.
  std::string svc = ParametrosEmpresa().svc;
  if (svc.empty()) svc = "SVC-RS";
  comboModo->Items.Clear();
  // Nothing is selected after a reload; whoever reloads the list must select the mode again, as
  // validarStatus does.
  comboModo->SetItemIndex(-1);
  // The order is a contract: 0 Normal, 1 FS-DA, 2 the SVC, 3 EPEC. lerModoManager, validarStatus
  // and obterFormaEmissaoNFe use these numbers, so a new item may only go at the end.
  for (const std::string& item : {std::string("Normal"), std::string("FS-DA"), svc, std::string("EPEC")})
    comboModo->Items.Add(item);
  // The item is marked and not removed, because removing it would shift the SVC and EPEC down by
  // one position.
  if (!vPermiteContigenciaFSDA) desabilitarItemModo(1);
}

// Marks an item as not selectable through its object slot, which comboModoChange tests. The index
// must not be negative, since just the upper bound is checked.
void TF_eDoc::desabilitarItemModo(int indice) {
  if (indice >= comboModo->Items.Count()) return;
  // An empty slot means the item is not marked yet, so a second call does not append the suffix
  // twice.
  if (comboModo->Items.Objects(indice) == nullptr) {
    // The value 1 is a mere non-null mark. It points to nothing and must not be dereferenced or
    // freed.
    comboModo->Items.PutObject(indice, reinterpret_cast<void*>(1));
    comboModo->Items.Put(indice, comboModo->Items[indice] + kDesabilitado);
  }
  // Tag is the position comboModoChange goes back to. If the item being disabled is the selected
  // one, the way back becomes "nothing selected".
  if (comboModo->ItemIndex() == indice) comboModo->Tag = -1;
}

// Translates the selected item into a code and a description. Items that match no branch, such as
// "Normal", keep the values of a default-constructed TFormaEmissao.
void TF_eDoc::obterFormaEmissaoNFe(TFormaEmissao& forma) {
  forma = TFormaEmissao();
  std::string texto = comboModo->Text();
  // Tested by position because the text may read "FS-DA (Desabilitado)"; the other modes are never
  // given the suffix here and are compared by text.
  if (comboModo->ItemIndex() == 1) {
    forma.codigo = 5;
    forma.descricao = "FS-DA";
  } else if (texto == "SVC-AN") {
    forma.codigo = 6;
    forma.descricao = "SVC-AN";
  } else if (texto == "SVC-RS") {
    forma.codigo = 7;
    forma.descricao = "SVC-RS";
  } else if (texto == "EPEC") {
    forma.codigo = 4;
    forma.descricao = "EPEC";
  }
  // The reason is copied in every mode; validarSituacaoNFCe demands it when the code is other than
  // 1.
  forma.MotivoContingencia = obterMotivoContingencia();
}

std::string TF_eDoc::obterMotivoContingencia() { return ComboBoxMotivoContingencia->Text(); }

// Splits the configured reasons at each semicolon, trims them and drops blank ones. For "A; ;B"
// the pieces are "A", " " and "B", and the list receives "A" and "B".
void TF_eDoc::carregarMotivosContingencia(const std::string& texto) {
  ComboBoxMotivoContingencia->Items.Clear();
  size_t inicio = 0;
  for (;;) {
    size_t p = texto.find(';', inicio);
    // After a trailing semicolon inicio equals the text's length; substr accepts that position and
    // gives an empty piece, which is then skipped.
    std::string parte = core::Trim(texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (!parte.empty()) ComboBoxMotivoContingencia->Items.Add(parte);
    if (p == std::string::npos) break;
    inicio = p + 1;
  }
  // No reason is preselected, so the user has to choose one.
  ComboBoxMotivoContingencia->SetItemIndex(-1);
}

void TF_eDoc::setarFormaEmissaoNFe(double id_nota, int16_t codigo) {
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_SetarFormaEmissao");
    q.SQL.Add(" begin ");
    q.SQL.Add("   korva_nfe.pkg_nota_fiscal.setarformaemissao(:p_id_nota, ");
    q.SQL.Add("                                               :p_forma_emissao, ");
    q.SQL.Add("                                               :p_justificativa); ");
    // The commit is part of the block, so the new emission form is permanent as soon as ExecSQL
    // returns, together with anything else pending in the same database session.
    q.SQL.Add("   commit; ");
    q.SQL.Add(" end; ");
    q.ParamByName("p_forma_emissao").SetAsInteger(codigo);
    // The justification is whatever the reason box shows at this moment, not a value stored with
    // the note.
    q.ParamByName("p_justificativa").SetAsString(obterMotivoContingencia());
    q.ParamByName("p_id_nota").SetAsFloat(id_nota);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao setar a forma de Emissão para Contingência! " + std::string(e.what()));
  }
}

void TF_eDoc::lerModoManager() {
  try {
    if (PageControl1->ActivePage() == TabSheetCTe) {
      vContingenciaCTe = retornaModoCTe() == "CONTINGENCIA";
    }
    std::string tipo = PageControl1->ActivePage() == TabSheetMDFe ? "mdfe" : "nfe";
    std::string modo = core::UpperCase(core::Trim(ValorRetorno(Cliente.GetComSinal(tipo, "modo", "getconfig"),
                                                               "ModoOperacao")));
    // Stays at -1 for a mode that is not recognised, in which case the current selection is left
    // alone.
    int indice = -1;
    // The reply was trimmed and put in upper case above, so these comparisons need just one
    // spelling, unlike those in validarStatus.
    if (modo == "NORMAL") indice = 0;
    else if (modo == "FSDA" || modo == "FS") indice = 1;
    else if (modo == "SVCAN" || modo == "SVCRS") indice = 2;
    else if (modo == "EPEC") indice = 3;
    // The upper bound matters for the MDF-e list, which has two items: a reply of "EPEC" gives 3
    // and is not applied there.
    if (indice >= 0 && indice < comboModo->Items.Count()) comboModo->SetItemIndex(indice);
    if (indice > 0) GroupBoxMotivoContingencia->SetVisible(true);
    // Getting this far means the manager answered, so an earlier failure notice is taken down.
    if (pnlStatusComunicacaoManager->Visible()) exibirFalhaComunicacao(false, "");
  } catch (const core::EAbort&) {
    // An abort has already been explained to the user and passes through, so that it is not
    // reported as a communication failure.
    throw;
  } catch (const std::exception& e) {
    FSemControle = true;
    exibirFalhaComunicacao(
        true, "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [" +
                  std::string(e.what()) + "]");
  }
}

// --- changing the mode ---------------------------------------------------------------------

void TF_eDoc::comboModoCloseUp(ui::TObject*) {
  // Set by comboModoChange, which has to run before this handler. The flag is consumed once, so
  // the next closing of the list asks for confirmation again.
  if (modoRevertido_) {
    // The change handler already put the list back: nothing was chosen.
    modoRevertido_ = false;
    return;
  }
  // MDF-e: its list ("Normal", "Contingência") has no FS-DA item to refuse.
  const bool mdfe = abaMDFeVisivel();
  if (!mdfe && !vPermiteContigenciaFSDA && comboModo->ItemIndex() == 1) {
    comboModo->SetItemIndex(0);
    Aviso("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
    // Abort leaves by exception, so neither the question below nor a request to the manager
    // follows.
    core::Abort();
  }
  if (ui::MessageDlg("Deseja realmente mudar o Modo de Transmissão?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  // The CT-e and MDF-e have their own mode requests and return early, which keeps the EPEC control
  // to the NF-e.
  if (abaCTeVisivel()) {
    TFormaEmissao forma;
    obterFormaEmissaoCTe(forma);
    alterarModoCTe(forma.descricao);
    return;
  }
  if (mdfe) {
    TFormaEmissao forma;
    retornarFormaEmissaoMDFe(forma);
    alterarModoMDFe(forma.descricao);
    return;
  }
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  alterarModoNFe(forma.descricao);
  // Runs for Normal as well as for contingency, because the pending EPEC documents are counted
  // while the form stands in Normal.
  HabilitarControleContingenciaEPEC(true);
}

// Undoes the choice of a disabled item. Tag holds the last accepted position: with Normal selected
// it is 0, so picking the disabled FS-DA puts the list back on 0, while picking EPEC stores 3.
void TF_eDoc::comboModoChange(ui::TObject*) {
  // With FS-DA permitted no item gets marked by carregarModosNFe, so there is nothing to turn
  // back.
  if (vPermiteContigenciaFSDA) return;
  int i = comboModo->ItemIndex();
  if (i >= 0 && i < comboModo->Items.Count() && comboModo->Items.Objects(i) != nullptr) {
    // Tells comboModoCloseUp that the selection it is about to see was restored and not chosen.
    modoRevertido_ = true;
    comboModo->SetItemIndex(comboModo->Tag);
  } else {
    comboModo->Tag = i;
  }
}

// Takes the name shown in the list, sends the manager's spelling and keeps the shown name for the
// messages. "SVC-RS" is sent as "SVCRS"; "Normal" and "EPEC" go unchanged.
void TF_eDoc::alterarModoNFe(const std::string& modo) {
  std::string enviado = modo;
  if (modo == "FS-DA") enviado = "FSDA";
  else if (modo == "SVC-AN") enviado = "SVCAN";
  else if (modo == "SVC-RS") enviado = "SVCRS";
  try {
    RichProgresso->Clear();
    exibirLog("Solicitando alteração de modo ...", ui::clBlack);
    std::string retorno = Cliente.Get("nfe", "modo", {{"Modo", enviado}});
    exibirLog("recuperando retorno ...", ui::clBlack);
    // Raises on an error reply, so the success messages below are reached only after the manager
    // has accepted the change.
    Cliente.validaException(retorno);
    validarModo(retorno);
    if (core::UpperCase(modo) != "NORMAL") {
      GroupBoxMotivoContingencia->SetVisible(true);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r" +
                         "Informe o Motivo da Contingência.",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
    } else {
      GroupBoxMotivoContingencia->SetVisible(false);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para " + modo, ui::TMsgDlgType::mtInformation,
                     ui::mbOK);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r" +
                       std::string(e.what()),
                   ui::TMsgDlgType::mtError, ui::mbOK);
    atualizarStatusNFe();
  }
}

// Despite its name it checks nothing: it logs the part of the reply after the first delimiter.
// With "|" as delimiter, "OK|Modo alterado" logs "Modo alterado"; a reply without one is logged
// whole.
void TF_eDoc::validarModo(const std::string& retorno) {
  size_t p = Cliente.delimitador.empty() ? std::string::npos : retorno.find(Cliente.delimitador);
  std::string texto = p == std::string::npos ? retorno : retorno.substr(p + Cliente.delimitador.size());
  exibirLog(core::Trim(texto), ui::clBlack);
}

// --- service status ---------------------------------------------------------------------------

void TF_eDoc::atualizarStatusNFe() {
  // The disabled button doubles as a lock: until the timer enables it again, further calls return
  // without asking the manager.
  if (Pais5860() || !btnAtualizaStatus->Enabled()) return;
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  if (forma.descricao == "FS-DA" || forma.descricao == "EPEC") return;
  btnAtualizaStatus->SetEnabled(false);
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  std::string retorno = Cliente.Get("nfe", "status");
  // Tested before the list is reloaded, so a reply about an expired certificate is not parsed as a
  // status.
  if (verificarCertificadoVencido(retorno)) return;
  // Must come before validarStatus, since reloading clears the selection that validarStatus then
  // makes.
  carregarModosNFe();
  std::string modo = validarStatus(retorno);
  // In EPEC the reply is not tested for errors and the timer stays off; in the other modes the
  // timer is started to release the button.
  if (modo != "EPEC") {
    Cliente.validaException(retorno);
    TimerAtualizaStatus->SetEnabled(true);
  } else {
    TimerAtualizaStatus->SetEnabled(false);
  }
  RichProgresso->Clear();
}

// Works as a one-shot: each tick releases the status button and stops the timer until the next
// query starts it.
void TF_eDoc::TimerAtualizaStatusTimer(ui::TObject*) {
  btnAtualizaStatus->SetEnabled(true);
  TimerAtualizaStatus->SetEnabled(false);
}

bool TF_eDoc::verificarCertificadoVencido(const std::string& retorno) {
  const std::string frase = "CERTIFICADO VENCIDO EM";
  // The position found in the upper-case copy is used on the original text, which holds as long as
  // upper-casing keeps the length.
  size_t p = core::UpperCase(retorno).find(frase);
  if (p != std::string::npos) {
    // The phrase takes 22 of the 43 characters, leaving 21 for what follows it; substr gives less
    // when the reply ends sooner.
    exibirFalhaComunicacao(true, "Atenção! " + retorno.substr(p, 43));
    return true;
  }
  if (pnlStatusComunicacaoManager->Visible()) {
    // The panel goes; the status button keeps the state the query gave it.
    bool atualiza = btnAtualizaStatus->Enabled();
    exibirFalhaComunicacao(false, "");
    btnAtualizaStatus->SetEnabled(atualiza);
  }
  return false;
}

// Cuts the reply from left to right, so the markers must arrive in the order searched: AMBIENTE=,
// MODOATUAL=, SCAN=, NORMAL=, [Estatística]. Returns the mode in the manager's own spelling, which
// the caller compares with "EPEC".
std::string TF_eDoc::validarStatus(const std::string& retorno) {
  // Line breaks become blanks, so a value's position does not depend on how the reply was wrapped.
  std::string t = core::Trim(core::StringReplace(retorno, "\r\n", " "));
  t = Depois(t, "AMBIENTE=");
  lblAmbiente->SetCaption(SemMarcas(Antes(t, "MODOATUAL")));
  t = Depois(t, "MODOATUAL=");
  std::string modo = SemMarcas(Antes(t, "SCAN="));
  int indice = -1;
  if (modo == "Normal") indice = 0;
  else if (modo == "FSDA" || modo == "FS") indice = 1;
  else if (modo == "SVCAN" || modo == "SVCRS") indice = 2;
  else if (modo == "EPEC") indice = 3;
  if (indice >= 0 && indice < comboModo->Items.Count()) comboModo->SetItemIndex(indice);
  // Looks at the list and not at indice: with nothing selected the position is -1, and the reason
  // box is shown as well.
  if (comboModo->ItemIndex() != 0) GroupBoxMotivoContingencia->SetVisible(true);
  t = Depois(t, "SCAN=", 4);
  lblScan->SetCaption(SemMarcas(Antes(t, "NORMAL=")));
  t = Depois(t, "NORMAL=", 4);
  lblSefaz->SetCaption(SemMarcas(Antes(t, "[Estatística]")));
  return modo;
}

bool TF_eDoc::verificarServicoParalisado(const std::string& retorno) {
  // The codes count only together with this word, since "108" or "109" alone could be part of any
  // longer number in the reply.
  bool paralisado = core::UpperCase(retorno).find("PARALISADO") != std::string::npos;
  if (paralisado && retorno.find("108") != std::string::npos) {
    exibirLog("SEFAZ: Serviço paralizado Momentaneamente", ui::clRed);
    return true;
  }
  if (paralisado && retorno.find("109") != std::string::npos) {
    exibirLog("SEFAZ: Serviço paralizado sem Previsão", ui::clRed);
    return true;
  }
  return false;
}

// --- certificate expiry ---------------------------------------------------------------------

void TF_eDoc::VerificaVencimentoCertificado(const std::string& tipo) {
  try {
    // Clears the previous warning and colour first, so that an early return or a failure does not
    // leave them on show.
    lblInfoCertificado->SetCaption("");
    lblInfoDataCertificado->Font.Color = ui::clWindowText;
    const TParametrosEDoc& p = ParametrosEmpresa();
    std::string grupo = p.edoc_grupo.IsNullOrEmpty() ? std::string() : p.edoc_grupo.AsString();
    CamposManager campos;
    if (tipo == "nfse") campos.push_back({"nomecidade", p.cidade});
    campos.push_back({"Grupo", grupo});
    campos.push_back({"CNPJ", p.cnpj});
    std::string retorno = Cliente.GetComSinal(tipo, "modo", "GETVENCIMENTOCERTIFICADO", campos);
    Cliente.validaException(retorno);
    std::string data = core::Trim(retorno);
    if (data.empty()) {
      lblInfoCertificado->SetCaption("Data de Validade do Certificado não encontrada!");
      return;
    }
    lblInfoDataCertificado->SetCaption(data);
    db::TQuery q;
    consulta::Prepara(q, "Q_DiasCertificado");
    // Both dates lose their time of day, so the result counts calendar days by the database's
    // clock: expiry on the 10th at 08:00, seen on the 9th at 23:00, gives 1.
    q.SQL.Add(" select (trunc (to_date (:data,'DD/MM/YYYY HH24:MI:SS')) - trunc(sysdate)) Dias ");
    q.SQL.Add("   from dual ");
    q.ParamByName("data").SetAsString(data);
    q.Open();
    int64_t dias = q.IsEmpty() || q.FieldByName("Dias").IsNull() ? 0 : q.FieldByName("Dias").AsInteger();
    std::string aviso;
    // The limit is exclusive: with 30 days configured, 29 warns and 30 does not. The warnings for
    // today and for an expired certificate ignore the limit.
    if (dias > 0 && dias < p.qtd_dias_notificacao)
      aviso = "Faltam " + std::to_string(dias) + " Dia(s) para vencer o Certificado Digital!";
    else if (dias == 0)
      aviso = "O Certificado Digital Vence Hoje!";
    else if (dias < 0)
      aviso = "O Certificado Digital expirou!";
    if (!aviso.empty()) {
      lblInfoCertificado->SetCaption(aviso);
      lblInfoDataCertificado->Font.Color = ui::clRed;
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg(
        "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r" +
            std::string(e.what()),
        ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// --- EPEC contingency control ---------------------------------------------------------------

void TF_eDoc::HabilitarControleContingenciaEPEC(bool habilitar) {
  const TParametrosEDoc& p = ParametrosEmpresa();
  // The company's parameter outranks the argument: with the control off, the timer is stopped even
  // when the caller asks for it.
  if (p.ativa_controle_epec == 1) {
    if (p.controle_epec_intervalo == 0) {
      TimerStandBy->SetEnabled(false);
      Aviso(
          "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor "
          "Verique!");
      core::Abort();
    }
    // The parameter is in minutes and the timer in milliseconds, so 5 becomes 300000.
    TimerStandBy->SetInterval(static_cast<unsigned>(p.controle_epec_intervalo) * 60000u);
  } else {
    habilitar = false;
  }
  TimerStandBy->SetEnabled(habilitar);
}

void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& forma) {
  const TParametrosEDoc& p = ParametrosEmpresa();
  // Leaves before the guard exists, so outside Normal the caption and panel keep what they last
  // showed.
  if (forma.codigo != 1 || p.ativa_controle_epec != 1) return;
  // Declared ahead of the guard, which captures it by reference and reads it when the method ends.
  int64_t qtd = 0;
  // The indicator follows the count, also when counting fails (as none).
  core::ScopeGuard mostra([&] {
    lblTextoDocumentosPendentes->SetCaption("Documentos em Contingência não Autorizados: " + std::to_string(qtd) +
                                            " (Transmitir)");
    pnlAlerta->SetVisible(qtd > 0);
    pnlAlerta->SetEnabled(qtd > 0);
  });
  db::TQuery q;
  consulta::Prepara(q, "Q_ContingenciaEPEC");
  q.SQL.Add("select count(1) qtd");
  q.SQL.Add("  from korva_nfe.nota_fiscal nf");
  // Characters 21 and 22 of an access key carry the document model, and 55 is the NF-e. The point
  // of sale's NFC-e is thus left out.
  q.SQL.Add(" where substr(nf.chave_acesso,21,2) = '55'");
  q.SQL.Add("   and nf.chave_acesso is not null");
  q.SQL.Add("   and nf.situacao      = 'P'");
  // 4 is the code obterFormaEmissaoNFe gives to EPEC.
  q.SQL.Add("   and nf.forma_emissao = '4'");
  q.SQL.Add("   and nf.codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetValue(p.codigo_empresa);
  q.Open();
  qtd = q.FieldByName("qtd").AsInteger();
}

void TF_eDoc::TimerStandByTimer(ui::TObject*) {
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  TrataIndicadoresContingencia(forma);
}

void TF_eDoc::btnContingenciaClick(ui::TObject*) {
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  // Judged by the item selected on the form; the manager is not asked.
  if (core::UpperCase(forma.descricao) != "NORMAL") {
    Aviso("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique");
    core::Abort();
  }
  auto janela = ui::CreateOwned<TF_eDocContingenciaEPEC>(this);
  janela->ShowModal();
}

}  // namespace nf::edoc
