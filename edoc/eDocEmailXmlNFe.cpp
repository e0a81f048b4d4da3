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
    db::TQuery& selecao = selecionarNFe();
    EnviarEmailTransportadora(selecao);
    enviarArquivosExpedicao(selecao);
  }
}

void TF_eDoc::reenviarEmailFacade() {
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  reenviarEmails(tipoDaAba("verificaSelecaoReenviarEmailMDFe", "reenviarEmailNFSe"));
}

void TF_eDoc::reenviarBoletosNFe(db::TQuery& selecao) {
  if (Cliente.Parametros.enviar_email_boleto != 1 ||
      !Confirma("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"))
    return;
  RichProgresso->Clear();
  habilitarBotoes(false, false);
  gerarBoletosNFe(selecao, TOperacaoBoleto::opReenviar);
}

// --- XML export ---------------------------------------------------------------------------------------

void TF_eDoc::exportarXmlFacade() {
  if (ImportadoDFe()) {
    vTipo = "Exportar";
    processarDFeImportado();
    return;
  }
  const TTipoDocumento& tipo = tipoDaAba("verificaSelecaoExportaXmlMDFe", nullptr);
  db::TQuery& selecao = (this->*tipo.selecionar)();
  verificaAutorizadasOuCanceladas(tipo, selecao, tipo.xml.recusaAntes, tipo.xml.recusaDepois);
  if (!Confirma("Deseja realmente Exportar o XML?")) return;
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  habilitarBotoes(false, false);
  try {
    std::string pasta;
    if (ui::SelectDirectory("Selecione a pasta", pasta)) {
      RichProgresso->Clear();
      exportarXMLSelecao(tipo, selecao, pasta);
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

bool TF_eDoc::exportarXMLNFSe(const std::string&, const std::string& caminho, double id_nota) {
  if (!abaNFSeVisivel()) return false;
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
  return true;
}

}  // namespace nf::edoc
