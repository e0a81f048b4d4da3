// The point of sale's client set-up, batch numbers, numbering check and send
// log (the coupon's issue through the manager's "nfce" and "nfe" services).
#include "edoc/TX2NFCeSql.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "platform/core/Text.h"
#include "platform/host/GlobalLibrary.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Sets up the point of sale's manager client, supplies batch numbers, refuses automatic numbering
// and keeps the coupon's log. setarParametrosEDocNFCe has to come first: it fills Cliente, which
// the numbering check uses, and fOrigemEnvioNota, which decides whether RegistrarLogNFCe writes to
// the database. Registra chooses the colour and then logs through that method.
db::TDatabase& ConexaoPDV() { return host::ConexaoGlobalLibrary(); }

void PreparaPDV(db::TQuery& q, const char* nome, const std::string& sql) {
  consulta::PreparaEm(q, ConexaoPDV().DatabaseName(), nome, sql);
}

void TF_eDoc::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                      TOrigemEnvio_Log Origem_Envio_log) {
  FtipoConexao = tipoConexao;
  TParametrosEDoc p;
  bool temLinha = false;
  if (tipoConexao == tcBDE) {
    p = LerParametrosEDoc(core::Variant(empresa));
    // The reader returns a structure either way, so a null company code is what tells that no row
    // was found.
    temLinha = !p.codigo_empresa.IsNull();
  } else {
    db::TQuery& q = Q_Parametros_NFCe_DBE;
    // The query belongs to the form and is reused, so it is closed before its text and parameters
    // change.
    q.Close();
    PreparaPDV(q, "Q_Parametros_NFCe_DBE", sqlnfce::Q_Parametros_NFCe_DBE);
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    q.ParamByName("SEQUENCIAL_PDV").SetAsFloat(Sequencial_PDV);
    q.Open();
    empresaNFCe_ = empresa;
    pdvNFCe_ = Sequencial_PDV;
    temLinha = !q.Eof();
    if (temLinha) {
      // Columns are read by name from the current row, so this may run only while the query stands
      // on one.
      auto v = [&](const char* n) { return q.FieldByName(n).Value(); };
      p.edoc_usuario = v("EDOC_USUARIO");
      p.edoc_host = v("EDOC_HOST");
      p.edoc_porta = v("EDOC_PORTA");
      p.edoc_grupo = v("EDOC_GRUPO");
      p.edoc_senha = v("EDOC_SENHA");
      p.edoc_delimitador = v("EDOC_DELIMITADOR");
      p.edoc_motivos_contingencia = consulta::Texto(v("EDOC_MOTIVOS_CONTINGENCIA"));
      p.edoc_serie_scan = consulta::Texto(v("EDOC_SERIE_SCAN"));
      p.impressoras_edoc = consulta::Texto(v("IMPRESSORAS_EDOC"));
      p.cnpj = consulta::Texto(v("CNPJ"));
      p.codigo_empresa = core::Variant(empresa);
    }
  }
  // Without a row no earlier company's address and password stay in use:
  // the client is emptied and its requests refused until a set-up succeeds.
  if (!temLinha) {
    Cliente.Limpar();
    return;
  }
  Cliente.ConfigurarParametros(p, p.cnpj);
  // Reached only with a configured client; after a failed set-up the previous origin remains.
  fOrigemEnvioNota = Origem_Envio_log;
}

// The statement depends on the document type, so NFC-e and NF-e batches may be numbered apart.
double TF_eDoc::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio) {
  const TTipoDocumento& tipo = tipoEnvioPDV(TipoEnvio);
  core::Variant numero =
      consulta::ValorEm(ConexaoPDV().DatabaseName(), "Q_NumeroLoteNFCe", tipo.sqlNumeroLote, [](db::TQuery&) {});
  return consulta::Numero(numero);
}

void TF_eDoc::verificarNumeracaoAutomaticaNFCe(TTipoEnvioNFCe TipoEnvio) {
  const TTipoDocumento::Envio& e = tipoEnvioPDV(TipoEnvio).envio;
  // The numbering must come from this system; "1" means the manager numbers by itself, and the
  // send stops here.
  if (Cliente.consultarNumeroAutomatico(e.numeracao) == "1") throw core::Exception(e.numeracaoAutomatica);
}

void TF_eDoc::RegistrarLogNFCe(const std::string& Ocorrencia, ui::TRichEdit* mmFita, double idCupom) {
  // The origins listed write each line; any other writes only on the explicit "Gravar". An id of
  // zero or less has no row to update.
  bool grava = fOrigemEnvioNota == oePDV || fOrigemEnvioNota == oeThreadEnvio || Ocorrencia == "Gravar";
  if (grava && idCupom > 0) {
    try {
      db::TQuery q;
      if (mmFita) {
        std::string texto = mmFita->Text();
        // From the manager form the control holds just the new lines, so the stored log is put in
        // front. The other origins replace the column with the control's text.
        if (fOrigemEnvioNota == oeGerenciadoreDOC && Ocorrencia == "Gravar") {
          core::Variant anterior = consulta::ValorEm(
              ConexaoPDV().DatabaseName(), "Q_LogNFCe",
              "SELECT LOG_OPERACAO_VENDA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM",
              [&](db::TQuery& c) { c.ParamByName("ID_CUPOM").SetAsFloat(idCupom); });
          texto = consulta::Texto(anterior) + texto;
        }
        PreparaPDV(q, "Q_LogNFCe",
                   "UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :LOG WHERE ID_CUPOM = :ID_CUPOM");
        q.ParamByName("LOG").SetAsMemo(texto);
      } else {
        PreparaPDV(q, "Q_LogNFCe",
                   "UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :LOG WHERE ID_CUPOM = :ID_CUPOM");
        // Without a control the single line replaces the send log; nothing accumulates.
        q.ParamByName("LOG").SetAsString(Ocorrencia);
      }
      q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
      q.ExecSQL();
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      throw core::Exception("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: " +
                            std::string(e.what()));
    }
  }
  // "Gravar" is a command and not a text, so it is never shown.
  if (mmFita && Ocorrencia != "Gravar") mmFita->AddLine("   " + Ocorrencia, mmFita->SelColor, mmFita->SelBold);
}

void Registra(TF_eDoc& f, ui::TRichEdit* fita, double id, const std::string& texto, Tom tom) {
  if (fita) {
    // The colour must be set first, because RegistrarLogNFCe reads it back from the control when
    // adding the line.
    fita->SelColor = tom == Tom::sucesso ? ui::clGreen : tom == Tom::falha ? ui::clRed : ui::clBlack;
    fita->SelBold = tom != Tom::normal;
  }
  f.RegistrarLogNFCe(texto, fita, id);
}

}  // namespace nf::edoc
