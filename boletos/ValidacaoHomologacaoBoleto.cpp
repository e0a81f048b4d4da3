/*
 * Tells whether the values that shape a slip are still those an account and species were
 * homologated with. ValidarHomologacaoBoleto takes the pair from the form's current row, deletes
 * its old divergences, loads its homologation row into the shared HomologacaoBoleto and joins the
 * current values into a key. For a homologated row the key is compared with the stored one and the
 * changes become divergence rows; for a row still in homologation the key is saved with a history
 * entry. CompararChaveHomologacao and GravarChaveHomologacao read that shared state, so they need
 * it loaded first. The state is emptied when the check ends, while the pair stays in two globals
 * for later questions.
 */
#include "boletos/ValidacaoHomologacaoBoleto.h"

#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::boletos {

// One state for the whole program, so two checks must not overlap. It holds a row only while
// ValidarHomologacaoBoleto runs.
THomologacaoBoleto HomologacaoBoleto;

namespace {

using enum TOrigemValorChave;

// The order is the format of the keys already stored. Comparison goes by index, so inserting,
// removing or moving an entry makes homologated accounts report changes that did not happen;
// another arrangement needs its own version. An entry's posicao must equal its place in the list,
// because Rotulo finds the label by place. Entries with an empty coluna take their value from the
// form and not from a dataset field.
const std::vector<TValorChaveHomologacao> kLayoutV1 = {
    {.posicao = 0, .coluna = "NUMERO_DOCUMENTO_BOLETO", .rotulo = "Número Documento", .origem = Impressao},
    {.posicao = 1, .coluna = "IMPRESSAO_VENCIMENTO_FAT", .rotulo = "Impressão Vencimento", .origem = Impressao},
    {.posicao = 2, .coluna = "COMPLEMENTO_CEDENTE", .rotulo = "Complemento Cedente", .origem = Impressao},
    {.posicao = 3, .coluna = "VALOR_MINIMO_BOLETO", .rotulo = "Valor Mínimo Boleto", .origem = Impressao},
    {.posicao = 4, .coluna = "NAO_EMITE_BOLETO_FATURAMENTO", .rotulo = "Não Imprimir/Enviar Boleto no Faturamento",
     .origem = Impressao},
    {.posicao = 5, .coluna = "TAXA_ADICIONAL", .rotulo = "Taxa Adicional", .origem = Impressao},
    {.posicao = 6, .coluna = "PERCENTUAL_MORA_DIARIA", .rotulo = "Mora Diária", .origem = Impressao},
    {.posicao = 7, .coluna = "LOCAL_PAGAMENTO", .rotulo = "Local Pagamento", .origem = Impressao},
    {.posicao = 8, .coluna = "CARTEIRA", .rotulo = "Carteira", .origem = Impressao},
    {.posicao = 9, .coluna = "CARTEIRA_IMPRESSAO", .rotulo = "Carteira Boleto", .origem = Impressao},
    {.posicao = 10, .coluna = "ESPECIE_BOLETO", .rotulo = "Espécie Boleto", .origem = Impressao},
    {.posicao = 11, .coluna = "NOME_CEDENTE", .rotulo = "Nome Cedente", .origem = Impressao},
    {.posicao = 12, .coluna = "IMPRIME_ENDERECO_CEDENTE", .rotulo = "Imprime Endereço Cedente", .origem = Impressao},
    {.posicao = 13, .coluna = "ENDERECO_CEDENTE", .rotulo = "Endereço Cedente", .origem = Impressao},
    {.posicao = 14, .coluna = "IMPRIME_SACADOR_AVALISTA", .rotulo = "Imprime Sacador Avalista", .origem = Impressao},
    {.posicao = 15, .coluna = "USO_BANCO_COBRANCA", .rotulo = "Uso Banco", .origem = Impressao},
    {.posicao = 16, .coluna = "IMPRIME_DIGITO_VERIFICADOR", .rotulo = "Imprime Dígito Verificador",
     .origem = Impressao},
    {.posicao = 17, .coluna = "NOSSO_NUMERO_REGRA_PADRAO", .rotulo = "Seguir Regra Padrão para o Nosso Número",
     .origem = Impressao},
    {.posicao = 18, .coluna = "ACEITE_COBRANCA", .rotulo = "Aceite", .origem = Impressao},
    {.posicao = 19, .coluna = "CODIGO_CEDENTE_FORMATADO", .rotulo = "Código Cedente Formatado", .origem = Impressao},
    {.posicao = 20, .coluna = "CODIGO_CEDENTE", .rotulo = "Código Cedente", .origem = Impressao},
    {.posicao = 21, .coluna = "DIGITO_CEDENTE", .rotulo = "Dígito Cedente", .origem = Impressao},
    {.posicao = 22, .coluna = "CODIGO_EMPRESA_BANCO", .rotulo = "Código Empresa Banco", .origem = Impressao},
    {.posicao = 23, .coluna = "IDENTIFICACAO_EMPRESA_COBRANCA", .rotulo = "Identificação Empresa",
     .origem = Impressao},
    {.posicao = 24, .coluna = "SEQ_CONTA_CORRENTE_DEFAULT", .rotulo = "Sequencial Conta Corrente Default",
     .origem = Impressao},
    {.posicao = 25, .coluna = "CONTA_CORRENTE_DEFAULT", .rotulo = "Conta Corrente Default", .origem = Impressao},
    {.posicao = 26, .coluna = "DIGITO_CONTA_CORRENTE_DEFAULT", .rotulo = "Dígito Conta Corrente Default",
     .origem = Impressao},
    {.posicao = 27, .coluna = "TIPO_CONTA", .rotulo = "Tipo Conta", .origem = Impressao},
    {.posicao = 28, .coluna = "MULTA", .rotulo = "Multa", .origem = Impressao},
    {.posicao = 29, .coluna = "TIPO_IDENTIFICADOR_BOLETO", .rotulo = "Tipo Identificador Boleto",
     .origem = Impressao},
    {.posicao = 30, .coluna = "COBRANCA_REGISTRADA", .rotulo = "Cobrança Registrada", .origem = Impressao},
    {.posicao = 31, .coluna = "TIPO_COBRANCA_CARTEIRA", .rotulo = "Tipo Cobrança", .origem = Impressao},
    {.posicao = 32, .coluna = "CIP", .rotulo = "CIP", .origem = Impressao},
    {.posicao = 33, .coluna = "BOLETO_RESPONSABILIDADE", .rotulo = "Responsabilidade Boleto", .origem = Impressao},
    {.posicao = 34, .coluna = "DIAS_PROTESTO", .rotulo = "Dias Protesto", .origem = Impressao},
    {.posicao = 35, .coluna = "CODIGO_CONVENIO_PAGAMENTO", .rotulo = "Convênio Pagamento", .origem = Impressao},
    {.posicao = 36, .coluna = "LINHA_DIGITAVEL_RECIB_PAGADOR",
     .rotulo = "Imprime Linha Digitável no Recibo do Pagador", .origem = Impressao},
    {.posicao = 37, .coluna = "OPERACAO_DAYCOVAL", .rotulo = "Operação DAYCOVAL", .origem = Impressao},
    {.posicao = 38, .coluna = "CODIGO_CEDENTE_DAYCOVAL", .rotulo = "Código Cedente DAYCOVAL", .origem = Impressao},
    {.posicao = 39, .coluna = "DIGITO_CEDENTE_DAYCOVAL", .rotulo = "Dígito Cedente DAYCOVAL", .origem = Impressao},
    {.posicao = 40, .coluna = "NOME_BENEFICIARIO", .rotulo = "Nome Beneficiário", .origem = Impressao},
    {.posicao = 41, .coluna = "IMPRIME_COMPROVANTE_ENTREGA", .rotulo = "Imprime Comprovante Entrega",
     .origem = ParametrosFinanceiro},
    {.posicao = 42, .coluna = "", .rotulo = "Observação", .origem = ObservacaoBoleto},
    {.posicao = 43, .coluna = "", .rotulo = "Posto Agência", .origem = PostoAgencia},
    {.posicao = 44, .coluna = "SEQ_CONTA_CORRESPONDENTE", .rotulo = "Conta Correspondente", .origem = Impressao},
    {.posicao = 45, .coluna = "BANCO_CORRESPONDENTE", .rotulo = "Banco Correspondente", .origem = Impressao},
    {.posicao = 46, .coluna = "", .rotulo = "Agencia Default", .origem = DadosAgencia},
    {.posicao = 47, .coluna = "", .rotulo = "Dígito Agência Default", .origem = DadosAgencia},
    {.posicao = 48, .coluna = "", .rotulo = "Agência Correspondente", .origem = DadosAgencia},
    {.posicao = 49, .coluna = "", .rotulo = "Dígito Agência Correspondente", .origem = DadosAgencia},
    {.posicao = 50, .coluna = "", .rotulo = "Conta Correspondente", .origem = DadosAgencia},
    {.posicao = 51, .coluna = "", .rotulo = "Dígito Conta Correspondente", .origem = DadosAgencia},
    {.posicao = 52, .coluna = "DESCONTO_ABATIMENTO_BOLETO", .rotulo = "Desconto Abatimento Boleto",
     .origem = ParametrosVendas},
    {.posicao = 53, .coluna = "NOSSO_NUMERO_INI", .rotulo = "Início Faixa", .origem = Impressao},
    {.posicao = 54, .coluna = "NOSSO_NUMERO_FIM", .rotulo = "Fim Faixa", .origem = Impressao},
    {.posicao = 55, .coluna = "PREFIXO_BOLETO", .rotulo = "Prefixo/Código Convenio", .origem = Impressao},
    {.posicao = 56, .coluna = "QUANTIDADE_RESTA_MSG", .rotulo = "Quantidade para Aviso", .origem = Impressao},
    {.posicao = 57, .coluna = "FLAG_MENSAGEM", .rotulo = "Exibir Aviso de Término da Faixa", .origem = Impressao},
};

// Goes into CAMPO_ALTERADO in place of a label when the two keys differ in their number of values.
const char* const kRotuloQuantidade = "ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE";

// The account and species of the last check (Null when none).
core::Variant gContaVerificada = core::Variant::Null();
core::Variant gEspecieVerificada = core::Variant::Null();

// Uses the same pair of keys that InsereDivergencia writes, so a new check replaces the rows of
// the one before. A null in either parameter equals nothing in SQL, and then no row is deleted.
void ApagaDivergencias(const core::Variant& conta, const core::Variant& especie) {
  db::TQuery q;
  consulta::Prepara(q, "Q_ApagaDivergencia");
  q.SQL.Add("DELETE FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
  q.SQL.Add(" WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("   AND ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
  q.ParamByName("ID_ESPECIE_COBRANCA").SetValue(especie);
  q.ExecSQL();
}

// Keeps a database null apart from an empty text, which AsString alone would not show.
core::Variant TextoOuNulo(const db::TField& f) {
  return f.IsNull() ? core::Variant::Null() : core::Variant(f.AsString());
}

// Loads the homologation row of the account and species into the state;
// false when there is none.
bool LeHomologacao(const core::Variant& conta, const core::Variant& especie) {
  db::TQuery q;
  consulta::Prepara(q, "Q_HomologacaoBoleto");
  q.SQL.Add("SELECT HB.ID_HOMOLOGACAO_BOLETO, HB.HOMOLOGADO, HB.CHAVE_BOLETO, HB.DATA_CHAVE_BOLETO,");
  q.SQL.Add("       HB.USUARIO_CHAVE_BOLETO, HB.VERSAO_CHAVE_BOLETO, HB.SEQUENCIAL_CONTA_CORRENTE,");
  q.SQL.Add("       HB.ID_ESPECIE_COBRANCA, CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA DESCRICAO_CONTA");
  q.SQL.Add("  FROM KORVA_FIN.HOMOLOGACAO_BOLETO HB, KORVA_FIN.CONTA_CORRENTE CC");
  q.SQL.Add(" WHERE HB.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
  q.SQL.Add("   AND HB.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  // The outer join still finds the homologation row when the account itself is missing; the
  // description is then just "-".
  q.SQL.Add("   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = HB.SEQUENCIAL_CONTA_CORRENTE");
  q.ParamByName("ID_ESPECIE_COBRANCA").SetValue(especie);
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
  q.Open();
  // Leaves before touching the state, which the caller has already emptied.
  if (q.IsEmpty()) return false;
  THomologacaoBoleto& h = HomologacaoBoleto;
  h.Id_homologacao_boleto = q.FieldByName("ID_HOMOLOGACAO_BOLETO").AsFloat();
  h.Homologado = TextoOuNulo(q.FieldByName("HOMOLOGADO"));
  h.Chave_boleto = q.FieldByName("CHAVE_BOLETO").AsString();
  h.Data_chave_boleto = q.FieldByName("DATA_CHAVE_BOLETO").AsString();
  h.Usuario_chave_boleto = q.FieldByName("USUARIO_CHAVE_BOLETO").AsString();
  h.Versao_chave_boleto = q.FieldByName("VERSAO_CHAVE_BOLETO").AsString();
  h.Descricao_conta = q.FieldByName("DESCRICAO_CONTA").AsString();
  // The keys come from the row just read and are what the later inserts use, not the parameters of
  // the search.
  h.sequencial_conta_corrente = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
  h.Id_especie_cobranca = q.FieldByName("ID_ESPECIE_COBRANCA").AsFloat();
  return true;
}

// Takes the keys from the shared state, so both the homologation row and the receivable's number
// must be set before the call. Oracle keeps an empty text as null, so a value that was blank
// before or after the change shows as null in the row.
void InsereDivergencia(const std::string& campo, const std::string& antigo, const std::string& novo) {
  const THomologacaoBoleto& h = HomologacaoBoleto;
  db::TQuery q;
  consulta::Prepara(q, "Q_InsereDivergencia");
  q.SQL.Add("INSERT INTO KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
  q.SQL.Add("  (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, SEQUENCIAL_TITULO_RECEBER,");
  q.SQL.Add("   CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO)");
  q.SQL.Add("VALUES");
  q.SQL.Add("  (:SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, :SEQUENCIAL_TITULO_RECEBER,");
  q.SQL.Add("   :CAMPO_ALTERADO, :VALOR_ANTIGO, :VALOR_NOVO)");
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(h.sequencial_conta_corrente);
  q.ParamByName("ID_ESPECIE_COBRANCA").SetAsFloat(h.Id_especie_cobranca);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(h.Sequencial_titulo_receber);
  q.ParamByName("CAMPO_ALTERADO").SetAsString(campo);
  q.ParamByName("VALOR_ANTIGO").SetAsString(antigo);
  q.ParamByName("VALOR_NOVO").SetAsString(novo);
  q.ExecSQL();
}

// A value as the stored key keeps it: the cipher holds Latin-1 only, so a
// character beyond it comes back as "?" and must not count as a change.
std::string ComoGuardado(const std::string& valor) { return core::FromLatin1(core::ToLatin1(valor)); }

// The label of a position; a key split into more values than the layout has
// (a value holding "|") still gets a row.
std::string Rotulo(size_t posicao) {
  // The layout has positions 0 to 57, so an extra value at index 58 is labelled "Posição 58".
  if (posicao < kLayoutV1.size()) return kLayoutV1[posicao].rotulo;
  return "Posição " + std::to_string(posicao);
}

}  // namespace

const std::vector<TValorChaveHomologacao>& LayoutChaveHomologacao() { return kLayoutV1; }

// Walks the layout in order and reads the datasets at their current row, so the form must stand on
// the receivable being checked. The values are joined without escaping: one that contains "|"
// counts as two and shifts those after it.
std::string MontarChaveHomologacao(IFormularioBoletoHomologacao& form) {
  std::string chave;
  // A flag is needed because the first value may be empty. Testing chave.empty() instead would
  // turn an empty value followed by "A" into "A" and lose a position, where this gives "|A".
  bool primeiro = true;
  auto junta = [&](const std::string& valor) {
    if (!primeiro) chave += "|";
    chave += valor;
    primeiro = false;
  };
  // Six layout entries, 46 to 51, share one text from the form. Putting it in once gives 53 joined
  // pieces, and the five separators inside that text bring the key to 58 values.
  bool dadosAgenciaPostos = false;
  for (const TValorChaveHomologacao& v : kLayoutV1) {
    switch (v.origem) {
      case Impressao:
        junta(form.Q_Impressao_Boleto_Laser().FieldByName(v.coluna).AsString());
        break;
      case ParametrosFinanceiro:
        junta(form.Q_ParametrosFinanceiro().FieldByName(v.coluna).AsString());
        break;
      case ParametrosVendas:
        junta(form.Q_Parametros().FieldByName(v.coluna).AsString());
        break;
      case ObservacaoBoleto:
        junta(form.V_ObservacaoBoleto());
        break;
      case PostoAgencia:
        junta(form.V_PostoAgencia());
        break;
      case DadosAgencia:
        // The form keeps the six values already joined.
        if (!dadosAgenciaPostos) junta(form.V_DadosAgenciaBoleto());
        // The whole text goes in at the first of the six entries, so they must stay next to each
        // other in the layout, or the values would no longer match their labels.
        dadosAgenciaPostos = true;
        break;
    }
  }
  return chave;
}

void ValidarHomologacaoBoleto(IFormularioBoletoHomologacao& form) {
  THomologacaoBoleto& h = HomologacaoBoleto;
  h.Limpa();
  // Empties the state on each way out, the early returns and exceptions included, so that no later
  // call works with this account's row.
  core::ScopeGuard limpa([&h] { h.Limpa(); });
  db::TDataSet& impressao = form.Q_Impressao_Boleto_Laser();
  if (!impressao.Active() || impressao.IsEmpty()) {
    // Without this, ExistemDivergenciasHomologacao would go on answering for the account of an
    // earlier check.
    gContaVerificada = gEspecieVerificada = core::Variant::Null();
    return;
  }
  // The correspondent account comes first because the slip is then issued through it; without one,
  // the account the selection worked out is checked.
  core::Variant conta = impressao.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value();
  if (conta.IsNull()) conta = impressao.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value();
  const core::Variant especie = impressao.FieldByName("ID_ESPECIE_COBRANCA").Value();
  // Set before the homologation row is looked up, so an account without one also becomes the last
  // checked, and its question is answered from the rows deleted just below.
  gContaVerificada = conta;
  gEspecieVerificada = especie;
  ApagaDivergencias(conta, especie);

  if (!LeHomologacao(conta, especie)) return;  // accounts without a row are not compared
  // The homologation row does not hold the receivable, so it comes from the form's row. It must be
  // set before the comparison or the saving, which write it into their rows.
  h.Sequencial_titulo_receber = impressao.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
  // Rows without a version are treated as version 1, and GravarChaveHomologacao then writes that
  // number back.
  if (h.Versao_chave_boleto.empty() || h.Versao_chave_boleto == "0") h.Versao_chave_boleto = "1";

  std::string chave, chaveCifrada;
  // The layout describes version 1 only, so for another version no key is built. The plain key
  // serves the comparison and the ciphered one the saving.
  if (h.Versao_chave_boleto == "1") {
    chave = MontarChaveHomologacao(form);
    if (!chave.empty()) chaveCifrada = CodificaTexto("E", chave, "");
  }
  const std::string homologado = h.Homologado.IsNull() ? "" : h.Homologado.AsString();
  // Null, empty and "0" all mean still in homologation, and the key is then overwritten at each
  // check. Another value, such as "1", freezes the stored key, which from then on is only
  // compared.
  if (homologado != "0" && !homologado.empty()) {
    CompararChaveHomologacao(chave);
  } else {
    // Takes the ciphered key, unlike the comparison above, which takes the plain one and deciphers
    // the stored one itself.
    GravarChaveHomologacao(chaveCifrada);
    // Shown after the saving, so the warning appears only once the key is stored; an error in the
    // saving goes to the caller instead.
    ui::MessageBoxFlags("ATENÇÃO! Conta Corrente em Homologação!", ".:: Advertência ::.",
                        ui::MB_OK | ui::MB_ICONWARNING);
  }
}

// Expects the plain current key and the state loaded by ValidarHomologacaoBoleto. It writes one
// divergence for each changed position, or a single one when the positions cannot be matched.
void CompararChaveHomologacao(const std::string& chaveAtual) {
  const THomologacaoBoleto& h = HomologacaoBoleto;
  std::string guardada = h.Chave_boleto;
  // A homologated row without a stored key skips the deciphering and ends in the branch for a
  // different quantity.
  if (!guardada.empty()) guardada = CodificaTexto("D", guardada, "");
  const std::vector<std::string> antigos = DivideTexto(guardada, "|");
  const std::vector<std::string> novos = DivideTexto(chaveAtual, "|");
  // For another version the caller passes an empty key, so comparing would report a false
  // difference in quantity.
  if (h.Versao_chave_boleto != "1") return;
  if (antigos.size() == novos.size()) {
    // The new value goes through the same Latin-1 conversion only for the test; the divergence row
    // receives it unconverted, so the report shows the real text.
    for (size_t i = 0; i < novos.size(); ++i)
      if (antigos[i] != ComoGuardado(novos[i])) InsereDivergencia(Rotulo(i), antigos[i], novos[i]);
    return;
  }
  // With different counts an index no longer names the same value on both sides, so one row stands
  // for the whole key. It records the number of separators: 58 values against 59 are stored as 57
  // and 58. The cast to a signed type comes before the subtraction, so an empty list gives -1 and
  // not a huge number.
  InsereDivergencia(kRotuloQuantidade, std::to_string(static_cast<long>(antigos.size()) - 1),
                    std::to_string(static_cast<long>(novos.size()) - 1));
  ui::MessageBoxFlags("Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                      ".:: Erro ::.", ui::MB_OK | ui::MB_ICONWARNING);
}

// Expects the key already ciphered and the state loaded. It updates the homologation row first and
// adds the history after it, so an update that raises leaves no history entry.
void GravarChaveHomologacao(const std::string& chaveCifrada) {
  const THomologacaoBoleto& h = HomologacaoBoleto;
  // Time and user are read once, so the homologation row and its history entry carry the same
  // values.
  const core::TDateTime agora = RetornaDataServidor();
  const std::string usuario = RetornaUsuario();
  {
    db::TQuery q;
    consulta::Prepara(q, "Q_GravaChave");
    q.SQL.Add("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO");
    q.SQL.Add("   SET CHAVE_BOLETO = :CHAVE_BOLETO,");
    // Only fills in a null with 0. Saving a key does not homologate the account, so the next check
    // saves again until the flag is changed elsewhere.
    q.SQL.Add("       HOMOLOGADO = NVL(HOMOLOGADO, 0),");
    q.SQL.Add("       DATA_CHAVE_BOLETO = :DATA_CHAVE_BOLETO,");
    q.SQL.Add("       USUARIO_CHAVE_BOLETO = :USUARIO_CHAVE_BOLETO,");
    q.SQL.Add("       VERSAO_CHAVE_BOLETO = :VERSAO_CHAVE_BOLETO");
    q.SQL.Add(" WHERE ID_HOMOLOGACAO_BOLETO = :ID_HOMOLOGACAO_BOLETO");
    q.ParamByName("CHAVE_BOLETO").SetAsMemo(chaveCifrada);
    q.ParamByName("DATA_CHAVE_BOLETO").SetAsDateTime(agora);
    q.ParamByName("USUARIO_CHAVE_BOLETO").SetAsString(usuario);
    // A version that is not a number is stored as 1.
    q.ParamByName("VERSAO_CHAVE_BOLETO").SetAsFloat(core::StrToFloatDef(h.Versao_chave_boleto, 1));
    q.ParamByName("ID_HOMOLOGACAO_BOLETO").SetAsFloat(h.Id_homologacao_boleto);
    q.ExecSQL();
  }
  db::TQuery q;
  consulta::Prepara(q, "Q_HistoricoHomologacao");
  // A row is added at each saving, so an account in homologation gathers one history entry for
  // each check that reaches this point.
  q.SQL.Add("INSERT INTO KORVA_FIN.HISTORICO_HOMOLOGACAO");
  q.SQL.Add("  (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, TIPO,");
  q.SQL.Add("   SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA)");
  q.SQL.Add("VALUES");
  q.SQL.Add("  (KORVA_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, 'B',");
  q.SQL.Add("   :SEQUENCIAL_TITULO_RECEBER, :USUARIO, :DATA)");
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(h.sequencial_conta_corrente);
  q.ParamByName("ID_ESPECIE_COBRANCA").SetAsFloat(h.Id_especie_cobranca);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(h.Sequencial_titulo_receber);
  q.ParamByName("USUARIO").SetAsString(usuario);
  q.ParamByName("DATA").SetAsDateTime(agora);
  q.ExecSQL();
}

// Asks the table and not memory, so it can be called after the check has emptied the shared state.
bool ExistemDivergenciasHomologacao() {
  // Null before the first check, after a check without rows, or when the row had no account or
  // species. There is then no pair to ask about, and the answer is no.
  if (gContaVerificada.IsNull() || gEspecieVerificada.IsNull()) return false;
  db::TQuery q;
  consulta::Prepara(q, "Q_ExisteDivergencia");
  q.SQL.Add("SELECT COUNT(*) QUANTIDADE FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
  q.SQL.Add(" WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("   AND ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(gContaVerificada);
  q.ParamByName("ID_ESPECIE_COBRANCA").SetValue(gEspecieVerificada);
  q.Open();
  // COUNT returns a row even when nothing matches, so no test for an empty result is needed.
  return q.FieldByName("QUANTIDADE").AsInteger() > 0;
}

// Still answers after the shared state was emptied, and changes only with the next check; the same
// goes for the species below.
core::Variant ContaUltimaVerificacao() { return gContaVerificada; }
core::Variant EspecieUltimaVerificacao() { return gEspecieVerificada; }

}  // namespace nf::boletos
