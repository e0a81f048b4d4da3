// The RPS of one service invoice (TX2): the standard flat group, or the
// municipality Vessaro's group with its invoice and service groups.
#include "edoc/TX2.h"
#include "edoc/TX2NFSeSql.h"
#include "edoc/eDoc.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

// Leaves the query closed with only the invoice key bound, so a caller can still bind parameters
// such as DADOS_IMPRESSAO before it calls Open.
void AbreTagsNFSe(db::TQuery& q, const char* nome, const char* sql, double id) {
  consulta::Prepara(q, nome, sql);
  q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id);
}

}  // namespace

// Adds at most one line. A null UTILIZA_IMPRESSAO_EDOC counts as 0 and adds nothing; 1 adds the
// printer unless the first combo entry is selected; another value, such as 2, adds it whatever the
// combo shows.
void TF_eDoc::adicionarImpressoraTX2NFSe(core::TStringList& linhas) {
  // The printer rule of the NF-e's header.
  if (!Q_UsuarioPreferencias.Active() || Q_UsuarioPreferencias.IsEmpty()) return;
  const db::TField& utiliza = Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC");
  const int u = utiliza.IsNull() ? 0 : static_cast<int>(utiliza.AsInteger());
  if (u == 0 || (u == 1 && ComboBoxImpressoras->ItemIndex() == 0)) return;
  linhas.Add("IMPRESSORA=" + Q_UsuarioPreferencias.FieldByName("IMPRESSORA").AsString());
}

void TF_eDoc::gerarNFSe(TNFe& rNFe) {
  const double id = rNFe.id_nota;
  rNFe.NFe.Clear();
  rNFe.NFe.Add("INCLUIRRPS");

  db::TQuery dados;
  AbreTagsNFSe(dados, "Q_DadosImpressaoNFSe", sqlnfse::Q_DadosImpressaoNFSe, id);
  dados.Open();
  // A missing row and a null column both end up as Null here, and each branch below then binds
  // that Null in its own way.
  const core::Variant impressao =
      dados.IsEmpty() ? core::Variant::Null() : dados.FieldByName("DADOSIMPRESSAO").Value();

  // The shape follows the exact city; the tag queries compare it upper-cased.
  if (ParametrosEmpresa().cidade != "VESSARO") {
    db::TQuery tags;
    AbreTagsNFSe(tags, "Q_TagsNFSe", sqlnfse::Q_TagsNFSe, id);
    // This query receives a single space in place of a null, whereas the Vessaro query receives a
    // real null.
    tags.ParamByName("DADOS_IMPRESSAO").SetAsString(impressao.IsNull() ? " " : impressao.AsString());
    tags.Open();
    if (!tags.IsEmpty()) adicionarTagsTX2(rNFe.NFe, tags);
    adicionarImpressoraTX2NFSe(rNFe.NFe);
    adicionarEmailTX2NFSe(rNFe);
    rNFe.NFe.Add("SALVARRPS");
  } else {
    db::TQuery tags;
    AbreTagsNFSe(tags, "Q_TagsNFSeVessaro", sqlnfse::Q_TagsNFSeVessaro, id);
    tags.ParamByName("DADOS_IMPRESSAO").SetAsString(impressao.IsNull() ? "" : impressao.AsString());
    // Replaces the empty string just bound with a null, so the query can test the parameter for
    // null.
    if (impressao.IsNull()) tags.ParamByName("DADOS_IMPRESSAO").Clear();
    tags.Open();
    if (!tags.IsEmpty()) adicionarTagsTX2(rNFe.NFe, tags);
    adicionarImpressoraTX2NFSe(rNFe.NFe);
    rNFe.NFe.Add("SALVARRPS");

    db::TQuery faturas;
    AbreTagsNFSe(faturas, "Q_FaturaNFSe", sqlnfse::Q_FaturaNFSe, id);
    faturas.Open();
    // One receivable travels in the print data only.
    if (!faturas.IsEmpty() && faturas.FieldByName("CONT").AsInteger() > 1)
      for (faturas.First(); !faturas.Eof(); faturas.Next()) {
        // CONT is read from the first row: with 1 no group is written, with 3 each row returned
        // gets its own group.
        rNFe.NFe.Add("INCLUIRFATURA");
        rNFe.NFe.Add("NumFatura=" + faturas.FieldByName("NUMERO_TITULO").AsString());
        rNFe.NFe.Add("VencimentoFatura=" + faturas.FieldByName("DATA_VENCIMENTO").AsString());
        rNFe.NFe.Add("ValorFatura=" + faturas.FieldByName("VALOR").AsString());
        rNFe.NFe.Add("SALVARFATURA");
      }

    db::TQuery itens;
    AbreTagsNFSe(itens, "Q_ItensNFSeVessaro", sqlnfse::Q_ItensNFSeVessaro, id);
    itens.Open();
    for (itens.First(); !itens.Eof(); itens.Next()) {
      // Services follow SALVARRPS as separate groups, one per row, so an invoice without items
      // writes none.
      rNFe.NFe.Add("INCLUIRSERVICO");
      adicionarTagsTX2(rNFe.NFe, itens);
      rNFe.NFe.Add("SALVARSERVICO");
    }
    // Here the e-mail lines close the text, after the services; in the standard layout they stand
    // before SALVARRPS.
    adicionarEmailTX2NFSe(rNFe);
  }
  gravarTX2NFe(rNFe);
}

}  // namespace nf::edoc
