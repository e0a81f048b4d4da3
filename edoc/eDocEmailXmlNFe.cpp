// The NF-e e-mail resend and XML export: one e-mail request per registered
// invoicing address of the recipient, and the document's XML saved into a
// folder the user chose.
//
// Files are written only inside the chosen folder, under a name made of the
// document's key (or number) with anything but letters, digits, ".", "-" and
// "_" replaced; a file the manager hands out by address is fetched only from
// the manager's own host.
#include "edoc/ArquivosExportados.h"
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

bool Confirma(const std::string& texto) {
  return ui::MessageDlg(texto, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

}  // namespace

// --- e-mail ---------------------------------------------------------------------------------------

void TF_eDoc::btnReenviaClick(ui::TObject*) {
  reenviarEmailFacade();
  if (abaRomaneioVisivel()) {
    passoPosEmissao("EnviarEmailTransportadora");
    passoPosEmissao("enviarArquivosExpedicao");
  }
}

void TF_eDoc::reenviarEmailFacade() {
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  if (abaMDFeVisivel()) PassoIndisponivel("verificaSelecaoReenviarEmailMDFe");
  if (abaCTeVisivel()) {
    db::TQuery& selecao = selecionarCTe();
    verificaAutorizadasOuCanceladas(kTipoCTe, selecao, kTipoCTe.email.recusaAntes, kTipoCTe.email.recusaDepois);
    if (!Confirma("Deseja reenviar o email da CTe?")) return;
    RichProgresso->Clear();
    habilitarBotoes(false, false);
    gerenciaReenvioEmailsCte(selecao);
    return;
  }
  if (abaNFSeVisivel()) PassoIndisponivel("reenviarEmailNFSe");
  db::TQuery& selecao = selecionarNFe();
  verificaAutorizadasOuCanceladas(kTipoNFe, selecao, kTipoNFe.email.recusaAntes, kTipoNFe.email.recusaDepois);
  if (!Confirma("Deseja reenviar o email da nota Fiscal eletrônica?")) return;
  RichProgresso->Clear();
  habilitarBotoes(false, false);
  gerenciaReenvioemails(selecao);
  if (Cliente.Parametros.enviar_email_boleto == 1 &&
      Confirma("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")) {
    RichProgresso->Clear();
    habilitarBotoes(false, false);
    gerarBoletosNFe(selecao, TOperacaoBoleto::opReenviar);
  }
}

void TF_eDoc::gerenciaReenvioemails(db::TQuery& selecao) {
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    const db::TField& entidade = selecao.FieldByName("ID_ENTIDADE_DEST");
    reenviarEmailNFe(selecao.FieldByName("CHAVE_ACESSO").AsString(), selecao.FieldByName("NOME_DEST").AsString(),
                     selecao.FieldByName("NUMERO_DOCUMENTO").AsString(), entidade.IsNull() ? 0 : entidade.AsFloat());
  }
}

void TF_eDoc::reenviarEmailNFe(const std::string& chave, const std::string& nome, const std::string& numero,
                               double id_entidade) {
  enviarEmailDocumento(kTipoNFe, chave, nome, numero, id_entidade);
}

// --- XML export ---------------------------------------------------------------------------------------

void TF_eDoc::exportarXmlFacade() {
  if (ImportadoDFe()) {
    vTipo = "Exportar";
    processarDFeImportado();
    return;
  }
  if (abaMDFeVisivel()) PassoIndisponivel("verificaSelecaoExportaXmlMDFe");
  const bool cte = abaCTeVisivel();
  db::TQuery& selecao = cte ? selecionarCTe() : selecionarNFe();
  const TTipoDocumento& tipo = cte ? kTipoCTe : kTipoNFe;
  verificaAutorizadasOuCanceladas(tipo, selecao, tipo.xml.recusaAntes, tipo.xml.recusaDepois);
  if (!Confirma("Deseja realmente Exportar o XML?")) return;
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  habilitarBotoes(false, false);
  try {
    std::string pasta;
    if (ui::SelectDirectory("Selecione a pasta", pasta)) {
      RichProgresso->Clear();
      gerenciaExportacao(selecao, pasta);
      exibirLog("", ui::clGreen);
      exibirLog("Xml gerado com Sucesso no caminho: " + pasta, ui::clGreen);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(" ", ui::clRed);
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc::gerenciaExportacao(db::TQuery& selecao, const std::string& caminho) {
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    if (abaMDFeVisivel()) PassoIndisponivel("exportarXMLMDFe");
    if (abaCTeVisivel()) {
      exportarXMLDocumento(kTipoCTe, selecao.FieldByName("CHAVE_ACESSO").AsString(), caminho);
      continue;
    }
    recuperarXML(selecao.FieldByName("CHAVE_ACESSO").AsString(), caminho,
                 selecao.FieldByName("ID_NOTA_FISCAL").AsFloat());
  }
}

void TF_eDoc::recuperarXML(const std::string& chave, const std::string& caminho, double id_nota) {
  if (!abaNFSeVisivel()) {
    exportarXMLDocumento(kTipoNFe, chave, caminho);
    return;
  }
  exibirLog("Recuperando XML", ui::clBlack);
  try {
    abreCancelamento(id_nota);
    const std::string data =
        core::FormatDateTime("dd/mm/yyyy", Q_cancelamento.FieldByName("DATA_EMISSAO").AsDateTime());
    const std::string numero = Q_cancelamento.FieldByName("NUMERO_DOCUMENTO").AsString();
    std::string resposta = Cliente.Post("nfse", "exportaxml",
                                        {{"DtInicial", data},
                                         {"DtFinal", data},
                                         {"NInicial", numero},
                                         {"NFinal", numero},
                                         {"Tipo", "EMISSAO"},
                                         {"NomeCidade", "VESSARO"},
                                         {"URL", "1"},
                                         {"CNPJ", Cliente.Parametros.cnpj}});
    Cliente.validaException(resposta);
    Cliente.BaixarArquivoExportado(resposta, ArquivoNaPasta(caminho, numero + ".xml"));
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    falhaExportacaoXML(e);
  }
}

}  // namespace nf::edoc
