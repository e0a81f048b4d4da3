// The coupon's TX2 body: the point-of-sale tag queries written in the TX2
// format, the items, the payments (part YA) and the intermediary (part YB),
// the printer and the e-mail lines.
#include "edoc/ConsultasCupomNota.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/TX2NFCeSql.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

using Valores = std::initializer_list<std::pair<const char*, core::Variant>>;

// The tag query set up on the point-of-sale connection, the parameters it
// declares bound, and opened.
void AbreTags(db::TQuery& q, const sqlnfce::TConsultaTags& consulta, Valores valores) {
  q.Close();
  PreparaPDV(q, consulta.nome, consulta.Sql());
  for (const auto& [nome, valor] : valores) consulta::LigaSeDeclarado(q, nome, valor);
  q.Open();
}

// A column of the point-of-sale parameter row; "" when it is not open.
std::string ParametroPDV(db::TQuery& parametros, const char* campo) {
  if (!parametros.Active() || parametros.Eof()) return "";
  return consulta::Texto(parametros, campo);
}

std::string Letra(const std::string& ambiente) { return ambiente.empty() ? "P" : ambiente.substr(0, 1); }

}  // namespace

void TF_eDoc::montarTX2NFCe(TNFCe& nfce, ui::TRichEdit* mmFita) {
  const double id = nfce.id_NFCe;
  // 1. The environment: the label's, else the manager's status.
  std::string ambiente = lblAmbiente->Caption();
  if (ambiente.empty()) ambiente = ValidarStatusNFCe(Cliente.Get("nfce", "status")).Ambiente;
  ambienteNFCe_ = Letra(ambiente);
  // 2. and 3.
  core::TStringList linhas;
  linhas.Add("INCLUIR");
  db::TDatabase& pdv = ConexaoPDV();
  double empresa = lerEmpresaCupom(pdv, id);
  std::string modelo = obterModeloCupom(pdv, id);
  // 4. A CST 900 item.
  Q_existeCST900_NFCe.Close();
  PreparaPDV(Q_existeCST900_NFCe, "Q_existeCST900_NFCe", sqlnfce::Q_existeCST900_NFCe);
  Q_existeCST900_NFCe.ParamByName("P_ID_CUPOM").SetAsFloat(id);
  Q_existeCST900_NFCe.Open();
  bool cst900 = !Q_existeCST900_NFCe.FieldByName("EXISTE").IsNull();
  Q_existeCST900_NFCe.Close();
  // 5. to 7.
  const std::string versaoNFCe = ParametroPDV(Q_Parametros_NFCe_DBE, "VERSAO_XML_NFCE");
  const std::string versao = ParametroPDV(Q_Parametros_NFCe_DBE, "VERSAO_XML");
  const std::string palavra = nfce.TipoEnvio == teNFCE ? "NFCE" : "NFE";
  AbreTags(Q_TagsNFCe, sqlnfce::Q_TagsNFCe,
           {{"P_ID_CUPOM", core::Variant(id)},
            {"PVERSAO_XML", core::Variant(versaoNFCe)},
            {"PVERSAO_XML_NFE", core::Variant(versao)},
            {"PTIPO_ENVIO", core::Variant(palavra)},
            {"AMBIENTE", core::Variant(ambienteNFCe_)},
            {"EMPRESA", core::Variant(empresa)},
            {"MODELO_DOC", core::Variant(modelo)}});
  AbreTags(Q_TagsNFCe_Soma_Totais, sqlnfce::Q_TagsNFCe_Soma_Totais,
           {{"P_ID_CUPOM", core::Variant(id)},
            {"PVERSAO_XML_NFE", core::Variant(versao)},
            {"PEXISTECST900", core::Variant(cst900 ? 1 : 0)}});
  if (versao == "3.10") AbreTags(Q_TagsNFCeExtra, sqlnfce::Q_TagsNFCeExtra, {{"P_ID_CUPOM", core::Variant(id)}});
  // 8. The key follows the kind word (a PDV NF-e's word has three letters:
  // the key is taken after the word, not from a fixed position).
  std::string idA03 = Q_TagsNFCe.Eof() ? "" : consulta::Texto(Q_TagsNFCe, "ID_A03");
  nfce.chave_acesso = idA03.size() > palavra.size() ? idA03.substr(palavra.size(), 44) : "";
  // 9. to 15.
  adicionarTagsTX2FD(linhas, Q_TagsNFCe);
  adicionarTagsTX2FD(linhas, Q_TagsNFCe_Soma_Totais);
  montarItensTX2NFCe(linhas, mmFita, id);
  if (nfce.TipoEnvio == teNFCE || (nfce.TipoEnvio == TeNFE && versao == "4.00")) montarPagamentosTX2NFCe(linhas, id);
  std::string impressora = ParametroPDV(Q_Parametros_NFCe_DBE, "NFCE_IMPRESSORA");
  if (ParametroPDV(Q_Parametros_NFCe_DBE, "FORMA_IMPRESSAO") == "E" && nfce.TipoEnvio == teNFCE &&
      !impressora.empty())
    linhas.Add("Impressora=" + impressora);
  montarEmailTX2NFCe(linhas, mmFita, nfce.TipoEnvio, id);
  linhas.Add("SALVAR");
  if (versao == "3.10") adicionarTagsTX2FD(linhas, Q_TagsNFCeExtra);
  Q_TagsNFCe.Close();
  Q_TagsNFCe_Soma_Totais.Close();
  Q_TagsNFCeExtra.Close();
  nfce.NFCe = std::move(linhas);
}

void TF_eDoc::montarItensTX2NFCe(core::TStringList& linhas, ui::TRichEdit*, double idCupom) {
  std::string letra = Letra(lblAmbiente->Caption());
  AbreTags(Q_TagsNFCeItem, sqlnfce::Q_TagsNFCeItem,
           {{"MODELO_DOC", core::Variant(obterModeloCupom(ConexaoPDV(), idCupom))},
            {"AMBIENTE", core::Variant(letra)},
            {"EMPRESA", core::Variant(lerEmpresaCupom(ConexaoPDV(), idCupom))},
            {"P_ID_CUPOM", core::Variant(idCupom)}});
  for (; !Q_TagsNFCeItem.Eof(); Q_TagsNFCeItem.Next()) {
    linhas.Add("INCLUIRITEM");
    adicionarTagsTX2FD(linhas, Q_TagsNFCeItem);
    linhas.Add("SALVARITEM");
  }
  Q_TagsNFCeItem.Close();
}

void TF_eDoc::montarPagamentosTX2NFCe(core::TStringList& linhas, double idCupom) {
  // 1. The intermediary indicator the header wrote.
  int posicao = -1;
  std::string enviou = "0";
  for (int i = 0; i < linhas.Count(); ++i) {
    size_t eq = linhas[i].find('=');
    if (eq == std::string::npos || core::UpperCase(linhas[i].substr(0, eq)) != "INDINTERMED_B25C") continue;
    posicao = i;
    std::string valor = linhas[i].substr(eq + 1);
    if (!valor.empty()) enviou = core::StrToIntDef(valor, 0) == 1 ? "1" : "0";
    break;
  }
  // 2. to 4. The indicator stays only while note 2020.006 is in force.
  double categoria = lerCategoriaCupom(idCupom);
  std::string letra = ambienteNFCe_.empty() ? Letra(lblAmbiente->Caption()) : ambienteNFCe_;
  db::TDatabase& pdv = ConexaoPDV();
  double empresa = lerEmpresaCupom(pdv, idCupom);
  std::string modelo = obterModeloCupom(pdv, idCupom);
  core::TDateTime vigencia = vigenciaNotaTecnica(pdv, "2020.006", modelo, letra, 1, empresa);
  if (!notaTecnicaEmVigor(vigencia, fDataServidor(pdv))) {
    if (posicao > 0) linhas.Delete(posicao);
    enviou = "0";
  }
  // 5. and 6. The payments; the new payment codes before the note is in force
  // stop the build.
  std::string cnpjIntermed = lerCNPJIntermediadorCategoria(categoria);
  AbreTags(Q_ParteNFCe, sqlnfce::Q_ParteNFCe,
           {{"P_ID_CUPOM", core::Variant(idCupom)},
            {"PVERSAO_XML", core::Variant(ParametroPDV(Q_Parametros_NFCe_DBE, "VERSAO_XML_NFCE"))},
            {"ENVIOU_B25C", core::Variant(enviou)},
            {"CNPJ_INTERMED", core::Variant(cnpjIntermed)},
            {"EMPRESA", core::Variant(empresa)},
            {"MODELO_DOC", core::Variant(modelo)},
            {"AMBIENTE", core::Variant(letra)}});
  if (!Q_ParteNFCe.Eof()) {
    int tpag = core::StrToIntDef(consulta::Texto(Q_ParteNFCe, "TPAG_YA02"), 0);
    if (tpag >= 16 && tpag <= 19 && core::Date() < vigencia) {
      Q_ParteNFCe.Close();
      exibirLog("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
                    core::DateTimeToStr(vigencia) + " para o ambiente de " + letra + ".",
                ui::clRed);
      core::Abort();
    }
  }
  // 7. The intermediary (BDE), the NF-e's own query.
  consulta::Reabre(Q_Parte_YB, {{"ENVIOU_B25C", core::Variant(enviou)},
                                {"CNPJ_INTERMED", core::Variant(cnpjIntermed)},
                                {"ID_PERFIL", core::Variant(lerPerfilCategoria(categoria))}});
  // 8. and 9.
  for (; !Q_ParteNFCe.Eof(); Q_ParteNFCe.Next()) {
    linhas.Add("INCLUIRPARTE=YA");
    adicionarTagsTX2FD(linhas, Q_ParteNFCe);
    linhas.Add("SALVARPARTE=YA");
  }
  Q_ParteNFCe.Close();
  if (enviou == "1" && !Q_Parte_YB.IsEmpty()) {
    linhas.Add("INCLUIRPARTE=YB");
    adicionarTagsTX2(linhas, Q_Parte_YB);
    linhas.Add("SALVARPARTE=YB");
  }
  Q_Parte_YB.Close();
}

void TF_eDoc::montarEmailTX2NFCe(core::TStringList& linhas, ui::TRichEdit*, TTipoEnvioNFCe tipo, double idCupom) {
  core::Variant email = consulta::ValorEm(ConexaoPDV().DatabaseName(), "Q_EmailNFCe",
                                          "SELECT EMAIL FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM",
                                          [&](db::TQuery& q) { q.ParamByName("ID_CUPOM").SetAsFloat(idCupom); });
  // The address's lines joined as the tag writer joins a value: a line break
  // in it would start a TX2 line of its own.
  std::string endereco = core::Trim(JuntaLinhas(consulta::Texto(email)));
  if (endereco.empty()) return;
  linhas.Add("EmailDestinatario=" + endereco);
  if (tipo == teNFCE) {
    linhas.Add("Assunto= Você recebeu uma NFC-e!");
    linhas.Add("Texto=Segue em anexo o XML e o PDF da NFC-e");
  } else {
    linhas.Add("Assunto= Você recebeu uma NF-e!");
    linhas.Add("Texto=Segue em anexo o XML e o PDF da NF-e");
  }
  linhas.Add("AnexaPDF=1");
}

}  // namespace nf::edoc
