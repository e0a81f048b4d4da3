// The shared print frame of the certificate and permit layouts.
#include "certificates/MolduraImpressao.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Formats values and builds and runs the statements that the certificate and permit layouts share.
// Statement texts are made as lists of lines, with an optional tag that adds itself and one blank,
// or nothing when empty; other functions load such lines into a local query, bind its parameters
// and run it. The scope chosen while building decides which parameters exist, so lines and binding
// have to agree on it. The selection scopes read key 0 of the key list, which must be filled
// before the statement runs.
std::string ComTag(const std::string& antes, const std::string& tag, const std::string& depois) {
  return tag.empty() ? antes + depois : antes + tag + " " + depois;
}

}  // namespace

// 1234.5 becomes nine characters with its separators and three decimals, so six blanks go in front
// and the decimals of successive rows line up.
std::string FormataPeso(double peso) { return AlinhaDireita(core::FormatFloat(",0.000", peso), 15); }

std::string FormataQuantidade(double quantidade, int largura) {
  return AlinhaDireita(core::FormatFloat(",0.00", quantidade), largura);
}

// At least two digits: 3 gives "03" and 12 gives "12".
std::string FormataVias(double vias) { return core::FormatFloat("00", vias); }

std::string DiaData(core::TDateTime data) { return core::FormatDateTime("dd", data); }
std::string AnoData(core::TDateTime data) { return core::FormatDateTime("yyyy", data); }
std::string MesData(core::TDateTime data) { return NomeMes(DecompoeDataHora(data).Mes); }

std::string LetraDocumento(const host::TF_CertificadoInspecao& form) {
  // With no item chosen the index is -1, which also gives "C".
  return form.AdrockRadioGroup1->ItemIndex() == 0 ? "G" : "C";
}

std::vector<std::string> LinhasVerificacaoComestivel(EstiloComestivel estilo, EscopoComestivel escopo,
                                                     const std::string& tag) {
  bool alinhado = estilo == EstiloComestivel::Alinhado;
  std::vector<std::string> l;
  // This style differs in almost every line, so it is built whole and returned here; the other two
  // share their first line below.
  if (estilo == EstiloComestivel::Colunado) {
    l.push_back(ComTag("SELECT ", tag, "DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL "));
    l.push_back("  FROM KORVA_MAT.NOTA_SAIDA         NOTA,");
    l.push_back("       KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM,");
    l.push_back("       KORVA_VEN.PRODUTO            PROD");
    l.push_back(" WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA");
    l.push_back("   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO");
    // Only the single-order scope declares a parameter; the selection scope takes its orders from
    // the key list and needs nothing bound.
    l.push_back(escopo == EscopoComestivel::Pedido
                    ? "   AND NOTA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                    : "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
    return l;
  }
  l.push_back(ComTag("SELECT ", tag, std::string("DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL") + (alinhado ? " " : "")));
  if (alinhado) {
    l.push_back("  FROM KORVA_MAT.NOTA_SAIDA NOTA ");
    l.push_back("     , KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM ");
    l.push_back("     , KORVA_VEN.PRODUTO PROD");
    l.push_back(" WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA");
    l.push_back("   AND ITEM.SEQUENCIAL_PRODUTO    = PROD.SEQUENCIAL_PRODUTO ");
    // Same condition as in the other styles, differing only in spacing; a change to the selection
    // has to be made in all three places.
    l.push_back(escopo == EscopoComestivel::Pedido
                    ? "   AND NOTA.SEQUENCIAL_PEDIDO     = :SEQUENCIAL_PEDIDO"
                    : "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
  } else {
    l.push_back("FROM KORVA_MAT.NOTA_SAIDA NOTA");
    l.push_back(", KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM");
    l.push_back(", KORVA_VEN.PRODUTO PROD");
    l.push_back("WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA");
    l.push_back("AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO");
    l.push_back(escopo == EscopoComestivel::Pedido
                    ? "AND NOTA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                    : "AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
  }
  return l;
}

bool VerificaComestivel(host::TF_CertificadoInspecao& form, const std::vector<std::string>& linhas) {
  db::TQuery q;
  consulta::Prepara(q, "QryComestivel");
  q.SQL.BeginUpdate();
  for (const auto& l : linhas) q.SQL.Add(l);
  q.SQL.EndUpdate();
  // The lines come without their scope, so the parameter's presence tells which one they were
  // built for; lines for a selection have none to bind.
  if (q.Params().FindParam("SEQUENCIAL_PEDIDO"))
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(form.Q_RelatorioFrig->FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
  if (!consulta::Existe(q)) {
    // Closed before the box, so that no result set is held open while the user leaves the message
    // standing.
    q.Close();
    ui::MessageDlg(kSemProdutos, ui::TMsgDlgType::mtError, ui::mbOK);
    throw core::EAbort();
  }
  bool comestivel = q.FieldByName("COMESTIVEL").AsFloat() == 1;
  q.Close();
  return comestivel;
}

std::vector<std::string> LinhasCarimbo(EscopoCarimbo escopo, const TagsCarimbo& tags) {
  // A database block that loops over the matching lots and updates them one by one, so the whole
  // stamp is a single call. DISTINCT is not asked for: a lot found twice is simply given the same
  // two values again.
  std::vector<std::string> l = {
      "BEGIN",
      ComTag("FOR REG IN (SELECT ", tags.select, "LE.ID_LOTE_ENTRADA"),
      "FROM KORVA_FIS.EMPRESA E,",
      "KORVA_VEN.PEDIDO P,",
      "KORVA_VEN.ITEM_PEDIDO IP,",
      "KORVA_VEN.ITEM_PEDIDO_LOTE IPL,",
      "KORVA_PCP.LOTE_ENTRADA LE",
      "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
      "AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
      "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
      "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
      "AND TO_CHAR(E.SIF) = LE.CODIGO_SIF",
  };
  // Each branch ends with the bracket that closes the FOR loop's query, opened in the second line.
  // In the selection branch the first of the two closes the inner IN list. A condition added after
  // this point would fall outside the query.
  if (escopo == EscopoCarimbo::PedidoProduto) {
    l.push_back("AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    l.push_back("AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)");
  } else {
    l.push_back("AND IP.SEQUENCIAL_PEDIDO IN (select numero from korva.clausula_in where chave = 0))");
  }
  // The entry without text marks the place of the UPDATE line, which cannot be a fixed string
  // because its tag is known only at run time.
  for (const char* s : {"LOOP", "", "SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,", "NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO",
                        "WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;", "END LOOP;", "END;"})
    l.push_back(*s ? s : ComTag("UPDATE ", tags.update, "KORVA_PCP.LOTE_ENTRADA"));
  return l;
}

void CarimbaLotes(EscopoCarimbo escopo, const TagsCarimbo& tags, const std::string& letra, int64_t numero,
                  int64_t pedido, int64_t produto) {
  db::TQuery q;
  consulta::Prepara(q, "QryCarimbo");
  q.SQL.BeginUpdate();
  for (const auto& l : LinhasCarimbo(escopo, tags)) q.SQL.Add(l);
  q.SQL.EndUpdate();
  // The selection block declares neither parameter, so `pedido` and `produto` are ignored for that
  // scope and may keep their default of 0.
  if (escopo == EscopoCarimbo::PedidoProduto) {
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(pedido);
    q.ParamByName("SEQUENCIAL_PRODUTO").SetAsInteger(produto);
  }
  q.ParamByName("TIPO_DOCUMENTO").SetAsString(letra);
  q.ParamByName("NUMERO_DOCUMENTO").SetAsInteger(numero);
  q.ExecSQL();
}

std::optional<core::Variant> ConsultaDataFaturamento(int64_t empresa) {
  db::TQuery q;
  consulta::Prepara(q, "QryDataFaturamento");
  q.SQL.BeginUpdate();
  q.SQL.Add("SELECT Korva_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento ");
  q.SQL.Add("  FROM dual ");
  q.SQL.EndUpdate();
  q.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
  // Only the opening is wrapped. The new exception names the company and carries the database's
  // text, but it is a plain core::Exception, so a caller can no longer tell the original type.
  try {
    q.Open();
  } catch (const core::Exception& e) {
    throw core::Exception("Não foi possível obter a data de faturamento da empresa " + core::IntToStr(empresa) +
                          ": " + e.what());
  }
  if (q.IsEmpty()) return std::nullopt;
  return q.FieldByName("DATA_FATURAMENTO").Value();
}

core::TDateTime DataFaturamento(int64_t empresa) {
  // A failing query passes straight through with the message built there, which leaves just the
  // missing row and the empty value to turn into an error here.
  std::optional<core::Variant> data = ConsultaDataFaturamento(empresa);
  if (!data || data->IsNullOrEmpty())
    throw core::Exception("A empresa " + core::IntToStr(empresa) + " não tem data de faturamento.");
  return data->AsDateTime();
}

}  // namespace nf::certificados
