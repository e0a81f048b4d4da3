// The coupon's print by the PDV's print form: the manager prints on the PDV's
// printer ("E"), its print manager prints ("P"), or the PDF is printed here
// ("L"); the PDV's NF-e is opened as a PDF.
#include "edoc/ArquivosExportados.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Text.h"
#include "platform/office/Shell.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

// A column of the point-of-sale parameter row; "" when it is not open.
std::string ParametroPDV(db::TQuery& parametros, const char* campo) {
  if (!parametros.Active() || parametros.Eof()) return "";
  return consulta::Texto(parametros, campo);
}

// The key's file in the user's private temporary folder: a key cannot name a
// path outside it.
std::string ArquivoDaChave(const std::string& chave, const char* extensao) {
  return ArquivoNaPasta(RetornaPastaTemporaria(), chave + extensao);
}

}  // namespace

std::string TF_eDoc::baixarPDFNFePDV(const std::string& chave) {
  const std::string r =
      Cliente.GetEndereco("nfe", "imprime", {{"chavenota", chave}, {"url", "1"}, {"ModoImpressao", "PDF"}});
  Cliente.validaException(r);
  const std::string destino = ArquivoDaChave(chave, ".pdf");
  // Only a file under the manager's own address is fetched.
  Cliente.BaixarArquivoManager(r, destino);
  return destino;
}

std::string TF_eDoc::ImprimirNFe_NFCeManagerEdoc(const std::string& ID_CUPOM, const std::string& chave_acesso,
                                                 TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao) {
  (void)ID_CUPOM;
  const std::string chave = core::Trim(chave_acesso);
  if (chave.empty()) return "";
  const bool reimpressao = TipoImpressao == "R";
  if (TipoEnvio != teNFCE) {
    office::ShellOpen(baixarPDFNFePDV(chave));
    return "";
  }
  const std::string forma = ParametroPDV(Q_Parametros_NFCe_DBE, "FORMA_IMPRESSAO");
  if (forma == "E" && reimpressao) {
    CamposManager campos = {{"ChaveNota", chave}, {"Url", "0"}, {"ModoImpressao", "impressora"}};
    const std::string impressora = ParametroPDV(Q_Parametros_NFCe_DBE, "NFCE_IMPRESSORA");
    if (!impressora.empty()) campos.emplace_back("Impressora", impressora);
    campos.insert(campos.end(), {{"quantidade", "1"}, {"TextoLivre", "SEGUNDA VIA"}});
    return Cliente.GetEndereco("nfce", "imprime", campos);
  }
  if (forma == "P" && reimpressao) {
    if (!Cliente.Configurado()) throw core::Exception("Os parâmetros do eDoc não foram configurados.");
    return Cliente.IdHTTP1.Post(Cliente.ServerURL + "/ManagerAPIWeb/printmanager",
                                CamposManager{{"chave", chave},
                                              {"Visao", "TspdNFCe"},
                                              {"sincronizadopm", "0"},
                                              {"cnpj", Cliente.Parametros.cnpj},
                                              {"grupo", core::VarToStr(Cliente.Parametros.edoc_grupo)}});
  }
  if (forma == "L") {
    CamposManager campos = {{"chavenota", chave}, {"url", "1"}};
    if (reimpressao) campos.emplace_back("TextoLivre", "SEGUNDA VIA");
    const std::string r = Cliente.GetEndereco("nfce", "imprime", campos);
    Cliente.validaException(r);
    const std::string destino = ArquivoDaChave(chave, ".pdf");
    Cliente.BaixarArquivoManager(r, destino);
    office::ShellPrint(destino);
  }
  // "E" and "P" at the first print: the manager prints at the authorisation.
  return "";
}

}  // namespace nf::edoc
