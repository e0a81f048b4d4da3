// The CT-e send and resolve: the selection checks, the batch of the older
// layouts (one "envia" with every admitted CT-e, then the batch consult) or
// one request per CT-e in layout "4.00" (each followed by a consult), the
// replies read into TRetornoManager and the CT-e rows brought to the state
// the authority gave them.
//
// A CT-e on this road:
//   D --send--> P (before its text is built)
//   P --reply--> A  authorised: XML, date, protocol
//             -> G  denied (the database's cancel procedure with 'G')
//             -> C  cancelled (C with its event XML and date)
//             -> P  outcome open; also "D" on a send (a resolve decides)
//   P --resolve, manager pending--> resolved there, then as above; a failed
//        resolve discards it in the manager (unless the manager does not
//        hold it) and sets D, except when the manager did not answer: then
//        it stays P (the authority may have authorised it)
//   A CT-e that fails its pre-send check is neither set to P nor sent: no
//   request carries a batch without it.
#include "edoc/Aviso.h"
#include "edoc/TX2.h"
#include "edoc/TX2CTeSql.h"
#include "edoc/RotinasManager.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// A CT-e state block: the CT-e's id as :ID_CTE, then `liga`'s binds.
void BlocoCTe(const std::string& sql, double id_cte, const std::function<void(db::TQuery&)>& liga,
              const std::string& prefixo) {
  BlocoSituacao(
      kTipoCTe, sql,
      [&](db::TQuery& q) {
        q.ParamByName("ID_CTE").SetAsFloat(id_cte);
        if (liga) liga(q);
      },
      prefixo);
}

}  // namespace

// --- selection ----------------------------------------------------------------------------

db::TQuery& TF_eDoc::selecionarCTe() {
  LimpaClausulaIn(1);
  if (PageControl1->ActivePage() == TabSheetCTe)
    registrarSelecaoCTe();
  else
    registrarSelecaoViagem();
  if (Q_CTeSelecionado.SQL.Count() == 0) {
    consulta::Prepara(Q_CTeSelecionado, "Q_CTeSelecionado", sqlcte::Q_CTeSelecionado);
  }
  Q_CTeSelecionado.Close();
  Q_CTeSelecionado.Open();
  return Q_CTeSelecionado;
}

bool TF_eDoc::verificaNFeViagemCTe(db::TQuery& selecao, const std::string& operacao) {
  if (!Q_VerificaFat_NFe_CTe.Active() || Q_VerificaFat_NFe_CTe.IsEmpty()) return true;
  std::string pendentes;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    db::TQuery n;
    consulta::Prepara(n, "Q_NFeViagemCTe",
        "SELECT NF.SITUACAO, NF.NUMERO_DOCUMENTO\n"
        "  FROM KORVA_FIS.CTE_VIAGEM_PEDIDO O, KORVA_MAT.NOTA_SAIDA NS, KORVA_NFE.NOTA_FISCAL NF\n"
        " WHERE (O.ID_CTE = :ID_CTE\n"
        "        OR O.ID_CTE_VIAGEM_PEDIDO = (SELECT C.ID_CTE_VIAGEM_PEDIDO FROM KORVA_FIS.CTE C\n"
        "                                      WHERE C.ID_CTE = :ID_CTE))\n"
        "   AND NS.SEQUENCIAL_NOTA_SAIDA = O.SEQUENCIAL_NOTA_SAIDA\n"
        "   AND NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        " ORDER BY O.ID_CTE_VIAGEM_PEDIDO");
    n.ParamByName("ID_CTE").SetValue(selecao.FieldByName("ID_CTE").Value());
    n.Open();
    if (n.IsEmpty() || Texto(n, "SITUACAO") == "A") continue;
    if (!pendentes.empty()) pendentes += ", ";
    pendentes += "CTe " + Texto(selecao, "NUMERO_DOCUMENTO") + " - NFe " + Texto(n, "NUMERO_DOCUMENTO");
  }
  if (operacao != "E" || pendentes.empty()) return true;
  Aviso("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r" + pendentes);
  return false;
}

// --- modes --------------------------------------------------------------------------------------

void TF_eDoc::obterFormaEmissaoCTe(TFormaEmissao& forma) {
  struct Modo {
    int16_t codigo;
    const char* descricao;
  };
  static const Modo modos[] = {{.codigo = 1, .descricao = "Normal"},
                               {.codigo = 5, .descricao = "FS-DA"},
                               {.codigo = 7, .descricao = "SVC-RS"},
                               {.codigo = 8, .descricao = "SVC-SP"}};
  forma = TFormaEmissao();
  int i = comboModo->ItemIndex();
  if (i >= 0 && i < static_cast<int>(std::size(modos))) {
    forma.codigo = modos[i].codigo;
    forma.descricao = modos[i].descricao;
  }
  forma.MotivoContingencia = obterMotivoContingencia();
}

void TF_eDoc::setarFormaEmissaoCTe(TCTe& cte) {
  TFormaEmissao forma;
  obterFormaEmissaoCTe(forma);
  cte.descricaoFormaEmissao = forma.descricao;
  const bool fsda = forma.codigo == 5;
  BlocoCTe(
      "BEGIN\n"
      "  UPDATE KORVA_FIS.CTE\n"
      "     SET CONTINGENCIA_DATA = :CONTINGENCIA_DATA,\n"
      "         CONTINGENCIA_JUSTIFICATIVA = :CONTINGENCIA_JUSTIFICATIVA,\n"
      "         FORMA_EMISSAO = :FORMA_EMISSAO\n"
      "   WHERE ID_CTE = :ID_CTE;\n"
      "  COMMIT;\n"
      "END;",
      cte.id_cte,
      [&](db::TQuery& q) {
        if (fsda) {
          q.ParamByName("CONTINGENCIA_DATA").SetAsDateTime(RetornaDataServidor());
          q.ParamByName("CONTINGENCIA_JUSTIFICATIVA").SetAsString(forma.MotivoContingencia);
        } else {
          q.ParamByName("CONTINGENCIA_DATA").Clear();
          q.ParamByName("CONTINGENCIA_JUSTIFICATIVA").Clear();
        }
        q.ParamByName("FORMA_EMISSAO").SetAsInteger(forma.codigo);
      },
      "Problemas ao setar a forma de Emissão do CTe! ");
}

// --- send -----------------------------------------------------------------------------------------

void TF_eDoc::prepararEnvioCTe(TCTe& cte) {
  setarFormaEmissaoCTe(cte);
  setarSituacaoCTeProcessamento(cte.id_cte);
  montarTX2CTe(cte);
}

bool TF_eDoc::adicionarCTeAoLote(db::TQuery& selecao, core::TStringList& lote) {
  TCTe cte;
  cte.id_cte = static_cast<int32_t>(selecao.FieldByName("ID_CTE").AsInteger());
  if (!validarTagsCTe(Texto(selecao, "NUMERO_DOCUMENTO"), cte.id_cte)) return false;
  prepararEnvioCTe(cte);
  lote.AddStrings(cte.CTe);
  return true;
}

void TF_eDoc::aplicarEnvioCTe(const TRetornoManager& retorno) {
  aplicarRetornoCTe(retorno, false);
  exibirRetornoCTe(retorno);
}

void TF_eDoc::aplicarResolveCTe(const TRetornoManager& retorno) {
  aplicarRetornoCTe(retorno, true);
  exibirRetornoCTe(retorno);
}

void TF_eDoc::falhaAplicacaoCTe(double id_cte, const std::exception& erro) {
  // Its mode is written again and the text logged; the others go on.
  try {
    TCTe cte;
    cte.id_cte = static_cast<int32_t>(id_cte);
    setarFormaEmissaoCTe(cte);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
  }
  exibirLog(erro.what(), ui::clRed);
}

bool TF_eDoc::enviarCTeUmAUm(db::TQuery& selecao, TRetornoManager& retorno) {
  if (core::Trim(ParametrosEmpresa().versao_cte_modal) != "4.00") return false;
  // Layout "4.00": one request per CT-e, in the grid's display order.
  ui::TcxGridDBTableView& visao =
      PageControl1->ActivePage() == TabSheetViagem ? *cxGridDBTViagem : *cxGridDBTCTeAvulso;
  ui::TcxGridColumn* coluna = visao.GetColumnByFieldName("NUMERO_DOCUMENTO");
  std::vector<std::string> numeros;
  for (int i = 0; i < visao.ViewRowCount(); ++i) numeros.push_back(visao.DisplayText(i, *coluna));
  for (const std::string& numero : numeros) {
    if (!selecao.Locate("NUMERO_DOCUMENTO", core::Variant(numero))) continue;
    TCTe cte;
    cte.id_cte = static_cast<int32_t>(selecao.FieldByName("ID_CTE").AsInteger());
    std::string chave = Texto(selecao, "CHAVE_ACESSO");
    // A CT-e that fails its check is not sent: nothing would be in the request.
    if (!validarTagsCTe(chave, cte.id_cte)) continue;
    core::TStringList lista;
    lista.Add("Formato=tx2");
    prepararEnvioCTe(cte);
    lista.AddStrings(cte.CTe);
    exibirLog("CTe " + numero + " enviado a SEFAZ.", ui::clBlack);
    exibirLog("CTe " + numero + " aguardando retorno da SEFAZ", ui::clBlack);
    std::string resposta = Cliente.EnviarArquivo("cte", TextoTX2(lista));
    Cliente.validaException(resposta);
    if (chave.empty()) chave = cte.chave_acesso;
    consultarDocumento(kTipoCTe, chave, cte.id_cte, retorno);
    if (retorno.situacao != "A") continue;
    try {
      aplicarEnvioCTe(retorno);
      exibirLog("", ui::clBlack);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      falhaAplicacaoCTe(cte.id_cte, e);
    }
  }
  return true;
}

// --- replies ----------------------------------------------------------------------------------

void TF_eDoc::aplicarRetornoCTe(const TRetornoManager& r, bool descartar) {
  gravarXMLCTe(r);
  const std::string& s = r.situacao;
  if (s == "A") {
    setarSituacaoCTeAutorizado(r);
  } else if (s == "G") {
    setarSituacaoCTeDenegado(r.id_documento);
  } else if (s == "C") {
    setarSituacaoCTeCancelado(r.chaveAcesso, "R", r.id_documento);
  } else if (s == "P") {
    setarSituacaoCTeProcessamento(r.id_documento);
  } else if (s == "D" && descartar) {
    descartarCTe(r.chaveAcesso);
    setarSituacaoCTeDigitacao(r.id_documento);
  }
}

void TF_eDoc::gravarXMLCTe(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = Cliente.Get("cte", "xml", {{"ChaveNota", r.chaveAcesso}});
      if (validaExceptionSemRetornarExcecao(xml)) xml = "  ";
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception&) {
      xml.clear();
    }
  }
  if (xml.empty()) return;
  BlocoCTe(
      "BEGIN\n"
      "  UPDATE KORVA_FIS.CTE\n"
      "     SET ARQUIVO_CTE = :ARQUIVO_CTE\n"
      "   WHERE ID_CTE = :ID_CTE;\n"
      "  COMMIT;\n"
      "END;",
      r.id_documento, [&](db::TQuery& q) { q.ParamByName("ARQUIVO_CTE").SetAsMemo(xml); },
      "Problemas ao setar o XML no CTe!\r");
}

void TF_eDoc::exibirRetornoCTe(const TRetornoManager& r) {
  const std::string& s = r.situacao;
  const std::string inicio = "CTe: " + r.numero_documento + " : Resultado: ";
  if (s == "C" || (s == "P" && r.descricaoFormaEmissao == "FS-DA")) {
    exibirLog(inicio + r.descricaoRetorno, ui::clGreen);
    return;
  }
  const std::string linha = inicio + core::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno;
  if (s == "P" || s == "D" || s == "G")
    exibirLog(linha, ui::clRed);
  else if (s != "A")
    exibirLog(linha, ui::clBlack);
  else
    exibirLog(linha, ui::clGreen);
}

void TF_eDoc::descartarCTe(const std::string& chave) {
  std::string resposta;
  try {
    resposta = Cliente.Post("cte", "descarta", {{"chaveNota", chave}});
    Cliente.validaException(resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("não foi encontrad") != std::string::npos) return;
    throw core::Exception("Problemas ao descartar CTe do Manager e-Doc!" + std::string(e.what()));
  }
}

// --- states ---------------------------------------------------------------------------------------

void TF_eDoc::setarSituacaoCTeProcessamento(double id_cte) {
  GravaSituacao(kTipoCTe, kTipoCTe.situacoes.processamento, id_cte);
}

void TF_eDoc::setarSituacaoCTeAutorizado(const TRetornoManager& r) {
  if (r.situacao != "A") return;
  GravaSituacao(kTipoCTe, kTipoCTe.situacoes.autorizada, r.id_documento, &r);
}

void TF_eDoc::setarSituacaoCTeDenegado(double id_cte) {
  GravaSituacao(kTipoCTe, kTipoCTe.situacoes.denegada, id_cte);
}

void TF_eDoc::setarSituacaoCTeDigitacao(double id_cte) {
  GravaSituacao(kTipoCTe, kTipoCTe.situacoes.digitacao, id_cte);
}

}  // namespace nf::edoc
