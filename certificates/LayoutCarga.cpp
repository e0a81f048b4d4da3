// The second-printer family's pages, footers, item query and orders (see
// LayoutCarga.h).
#include "certificates/LayoutCarga.h"

#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Grid.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Prints the item lines and footers of load documents at positions taken from constant tables,
// builds the SQL that supplies those items, and settles the sender and shipper texts.
// SelecionaPedidosGrade stores the chosen orders under key 0, and the query filters on that key,
// so the selection must be stored before TrocaConsultaItens opens the dataset. CapturaLinha then
// copies a row's columns out as text. FolhaCarga holds the current line and the page totals, but
// leaves it to the caller to test for a full page and to print the footer before turning it.
void Imprime(print::TRDprint& p, Posicao posicao, const std::optional<std::string>& texto,
             print::TFontes fontes = print::comp17) {
  if (posicao.linha <= 0 || !texto) return;
  p.ImpF(posicao.linha, posicao.coluna, *texto, fontes);
}

}  // namespace

void ImprimeRodapeCarga(print::TRDprint& p, const RodapeCarga& r, const TextosRodape& t) {
  Imprime(p, r.notas, t.notas);
  Imprime(p, r.serie, t.serie);
  Imprime(p, r.peso, FormataPeso(t.peso));
  Imprime(p, r.quantidade, FormataQuantidade(t.quantidade, r.larguraQuantidade));
  Imprime(p, r.temperatura, t.temperatura);
  Imprime(p, r.pontoEmbarque, t.pontoEmbarque);
  Imprime(p, r.remetente, t.remetente);
  Imprime(p, r.carimbo, std::string("CARIMBO OFICIAL"));
  Imprime(p, r.consignatario, t.consignatario);
  Imprime(p, r.origem, t.origem);
  Imprime(p, r.embarcador, t.embarcador);
  Imprime(p, r.empresaOrigem, t.empresaOrigem);
  Imprime(p, r.meioTransporte, t.meioTransporte);
  if (t.diversos)
    Imprime(p, r.destinoDiversos.linha > 0 ? r.destinoDiversos : r.destino, std::string("DIVERSOS"));
  else
    Imprime(p, r.destino, t.destino);
  Imprime(p, r.horaLacre, t.horaLacre);
  Imprime(p, r.lacre, t.lacre);
  Imprime(p, r.vias, t.vias);
  Imprime(p, r.cidade, t.cidade);
  Imprime(p, r.destinoData, t.destinoData);
  Imprime(p, r.dia, DiaData(t.data), print::normal);
  Imprime(p, r.mes, MesData(t.data), print::normal);
  // The table decides the length of the year: for 2031, "yy" prints 31 and "yyyy" prints 2031.
  Imprime(p, r.ano, core::FormatDateTime(r.formatoAno, t.data), print::normal);
}

// Does not test for a full page, so the caller checks Cheia() first. On the short page the lines
// run from 11 to 22; after the twelfth item linha is 23, Usadas() is 12 and Cheia() turns true.
void FolhaCarga::Item(const std::string& descricao, double peso, double quantidade,
                      const std::string& naturezaVolume) {
  const PaginaCarga& g = pagina_;
  impressora_.ImpF(linha, g.descricao.coluna, descricao, g.descricao.fontes);
  // Padding on the left keeps the decimals lined up down the column: at a width of 15, 1234.5 is
  // formatted to nine characters and gets six blanks in front.
  impressora_.ImpF(linha, g.peso.coluna, AlinhaDireita(core::FormatFloat(",0.000", peso), g.peso.largura),
                   g.peso.fontes);
  impressora_.ImpF(linha, g.quantidade.coluna, FormataQuantidade(quantidade, g.quantidade.largura),
                   g.quantidade.fontes);
  impressora_.ImpF(linha, g.naturezaVolume.coluna, naturezaVolume, g.naturezaVolume.fontes);
  // The parameters hide the fields of the same name, so this-> is needed; without it the page
  // totals would never change.
  this->peso += peso;
  this->quantidade += quantidade;
  ++linha;
}

// Uses up a line of the item area, and so counts towards Cheia(), but leaves the weight and
// quantity totals alone.
void FolhaCarga::Texto(int coluna, const std::string& texto, print::TFontes fontes) {
  impressora_.ImpF(linha, coluna, texto, fontes);
  ++linha;
}

// The totals are lost here, so the footer that shows them has to be printed before this call.
void FolhaCarga::NovaPagina() {
  impressora_.Novapagina();
  linha = pagina_.primeiraLinha;
  peso = 0;
  quantidade = 0;
}

// A text at or over the width comes back uncut: at width 5, "ABC" becomes "ABCXX", while eight
// characters give a falta of -3 and stay as they are.
std::string CompletaComX(const std::string& texto, int largura) {
  int falta = largura - static_cast<int>(core::Length(texto));
  return falta > 0 ? texto + ReplicaTexto("X", falta) : texto;
}

std::string HoraLacre(const host::TF_CertificadoInspecao& form) {
  return core::TimeToStr(form.AdrockDateTimeEdit3->Time());
}

// With both edits empty the result is a single blank, not an empty string.
std::string Temperatura(const host::TF_CertificadoInspecao& form) {
  return form.edGrau1->Text() + " " + form.edGrau2->Text();
}

// --- item query ---------------------------------------------------------------------

std::vector<std::string> LinhasConsultaCarga(ConsultaCarga consulta) {
  // The two flags are never true together. With both false the form is PorNota, so each else
  // branch below serves PorNota and PorNotaObservacao alike.
  const bool guia = consulta == ConsultaCarga::Guia;
  const bool observacao = consulta == ConsultaCarga::PorNotaObservacao;
  // A missing or zero percentage keeps the full weight; otherwise the line gets that share of it.
  // A weight of 200 with a percentage of 30 gives 60. The expression is used for both PESO and
  // PESO_TOTAL, which keeps the total equal to the sum of the lines.
  const char* peso =
      "DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), "
      "(SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100))";
  std::vector<std::string> l;
  l.push_back("SELECT TMP.*,");
  // Invoices 101 to 105 read "101 a 105"; a single invoice shows just its number.
  if (guia) l.push_back("       DECODE(NOTA_INI, NOTA_FIM, TO_CHAR(NOTA_INI), NOTA_INI||' a '||NOTA_FIM) NOTAS,");
  // The lowest and highest values are equal only when the whole group has one value. The
  // comparison is made within each grouped row, so two rows with different consignees do not
  // become 'DIVERSOS' because of each other.
  l.push_back("       DECODE(CONSIGNATARIO_INI, CONSIGNATARIO_FIM, CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO,");
  l.push_back("       DECODE(DESTINO_INI, DESTINO_FIM, DESTINO_INI, 'DIVERSOS') DESTINO,");
  // The comma is written only when another column follows, since Oracle rejects one right before
  // FROM. The order column further down follows the same rule.
  l.push_back(std::string("       DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') "
                          "ENDERECO_DESTINO") +
              (observacao ? "," : ""));
  // Runs on the already grouped rows, so it counts the lines listed for the invoice and not the
  // underlying ITEM records.
  if (observacao) l.push_back("       COUNT(1) OVER (PARTITION BY NOTAS) QTDE_ITEM_NOTA");
  // DECODE treats two nulls as equal, which makes the NULL test work. The composition's
  // description comes first, then the product's certificate description, then its billing
  // description.
  l.push_back("  FROM (SELECT DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,PROD.DESCRICAO_FATURAMENTO), "
              "C.DESCRICAO) DESCRICAO,");
  // REMETENTE and EMBARCADOR both read the company's RAZAO_SOCIAL, so a row always brings them
  // equal; ResolveRemetente is where they can part.
  for (const char* s : {
           "               PROD.ESPECIE_VOLUME NATUREZA_VOLUME,",
           "               EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE,",
           "               EMPRESA.CIDADE CIDADE,",
           "               EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM,",
           "               EMPRESA.RAZAO_SOCIAL REMETENTE,",
           "               EMPRESA.RAZAO_SOCIAL EMBARCADOR,",
           "               MAX(NVL(NOTA.MARCA, ' ')) MARCA,",
           "               MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI,",
           "               MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM,",
           "               EMPRESA.ESTABELECIMENTO_ORIGEM ESTABELECIMENTO_ORIGEM,",
           "               SUBSTR(KORVA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: '||"
           "ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE,",
           "               ROMANEIO.PLACA_VEICULO PLACA_VEICULO,",
           "               MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI,",
           "               MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM,",
           "               MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI,",
           "               MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM,",
           "               TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE,",
           "               ROMANEIO.NUMERO_LACRE NUMERO_LACRE,",
       })
    l.push_back(s);
  if (guia) {
    // The inner MIN works per group and the outer one over all groups, so every row carries the
    // same range. Groups holding invoices 101 to 103 and 105 all get 101 and 105.
    l.push_back("               MIN(MIN(NOTA.NOTA_SAIDA)) OVER() NOTA_INI,");
    l.push_back("               MAX(MAX(NOTA.NOTA_SAIDA)) OVER() NOTA_FIM,");
  } else {
    l.push_back("               NOTA.NOTA_SAIDA NOTAS,");
  }
  // The composition's quantity is a multiplier: 10 with a factor of 2 gives 20. A null or zero
  // factor leaves the plain sum.
  l.push_back("               DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * "
              "NVL(C.QUANTIDADE,0)) QUANTIDADE,");
  l.push_back(std::string("               ") + peso + " PESO,");
  // Counts the rows of the grouped result; it is not a sum of QUANTIDADE.
  l.push_back("               COUNT(*) OVER() QUANTIDADE_TOTAL,");
  l.push_back(std::string("               SUM(") + peso + ") OVER() PESO_TOTAL,");
  l.push_back("               NOTA.DATA_EMISSAO DATA_EMISSAO,");
  // The SIF comes from the company in this form and from the product in the others, and the GROUP
  // BY lists below differ to match.
  if (guia) {
    l.push_back("               EMPRESA.SIF SIF,");
    l.push_back("               PROD.SEQUENCIAL_PRODUTO SEQUENCIAL_PRODUTO,");
  } else {
    l.push_back("               PROD.SIF SIF,");
  }
  l.push_back("               PROD.CODIGO_PRODUTO CODIGO_PRODUTO,");
  l.push_back(std::string("               PED.SEQUENCIAL_PEDIDO SEQUENCIAL_PEDIDO") + (observacao ? "," : ""));
  if (observacao) l.push_back("               PED.OBSERVACAO_CERTIFICADO OBSERVACAO_CERTIFICADO");
  // The outer join to C keeps products that have no composition; their C columns are null, which
  // the NVL calls above absorb. With no number stored under key 0 the query returns no rows.
  for (const char* s : {
           "          FROM KORVA_MAT.NOTA_SAIDA NOTA,",
           "               KORVA_FIN.CLIENTE,",
           "               KORVA_FIS.EMPRESA,",
           "               KORVA_VEN.ROMANEIO,",
           "               KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM,",
           "               KORVA_VEN.PRODUTO PROD,",
           "               KORVA_VEN.PEDIDO PED,",
           "               KORVA_VEN.COMPOSICAO_CERTIFICADO C",
           "         WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE",
           "           AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA",
           "           AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO",
           "           AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
           "           AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO",
           "           AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
           "           AND PED.SEQUENCIAL_ROMANEIO = NOTA.SEQUENCIAL_ROMANEIO",
           "           AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)",
           "           AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)",
           "           AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')",
       })
    l.push_back(s);
  // Oracle requires every selected column outside an aggregate to be grouped, so a column added
  // above must be added here too. NOTA_SAIDA is left out on purpose of this list, which merges the
  // invoices of an order issued on the same date.
  if (guia) {
    l.push_back("         GROUP BY PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO, PROD.ESPECIE_VOLUME,");
    l.push_back("                  PROD.SEQUENCIAL_PRODUTO, PROD.CODIGO_PRODUTO,");
    l.push_back("                  EMPRESA.CIDADE, EMPRESA.UF, EMPRESA.ENDERECO, EMPRESA.NUMERO, EMPRESA.RAZAO_SOCIAL,");
    l.push_back("                  EMPRESA.ESTABELECIMENTO_ORIGEM, EMPRESA.SIF,");
    l.push_back("                  ROMANEIO.NUMERO_LACRE, ROMANEIO.DATA_SAIDA, ROMANEIO.CODIGO_VEICULO, "
                "ROMANEIO.PLACA_VEICULO,");
    l.push_back("                  NOTA.DATA_EMISSAO, PED.SEQUENCIAL_PEDIDO,");
    l.push_back("                  C.QUANTIDADE, C.PERCENTUAL, C.DESCRICAO) TMP");
    l.push_back(" ORDER BY CODIGO_PRODUTO");
  } else {
    l.push_back("         GROUP BY PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO, PROD.ESPECIE_VOLUME,");
    l.push_back("                  PROD.CODIGO_PRODUTO,");
    l.push_back("                  EMPRESA.CIDADE, EMPRESA.UF, EMPRESA.ENDERECO, EMPRESA.NUMERO, EMPRESA.RAZAO_SOCIAL,");
    l.push_back("                  EMPRESA.ESTABELECIMENTO_ORIGEM,");
    l.push_back("                  ROMANEIO.NUMERO_LACRE, ROMANEIO.DATA_SAIDA, ROMANEIO.CODIGO_VEICULO, "
                "ROMANEIO.PLACA_VEICULO,");
    // Grouping by NOTA_SAIDA keeps invoices apart: a product on two invoices gives two lines.
    l.push_back(std::string("                  NOTA.DATA_EMISSAO, NOTA.NOTA_SAIDA, PED.SEQUENCIAL_PEDIDO, PROD.SIF,") +
                (observacao ? " PED.OBSERVACAO_CERTIFICADO," : ""));
    l.push_back("                  C.QUANTIDADE, C.PERCENTUAL, C.DESCRICAO) TMP");
    l.push_back(" ORDER BY NOTAS, CODIGO_PRODUTO");
  }
  return l;
}

void TrocaConsultaItens(db::TQuery& itens, ConsultaCarga consulta) {
  itens.Close();
  // The update bracket makes the string list report one change for the whole text instead of one
  // per line.
  itens.SQL.BeginUpdate();
  itens.SQL.Clear();
  for (const auto& l : LinhasConsultaCarga(consulta)) itens.SQL.Add(l);
  itens.SQL.EndUpdate();
  itens.Open();
  itens.First();
}

void SelecionaPedidosGrade(host::TF_CertificadoInspecao& form) {
  // Without this, orders from an earlier selection would stay in the query's IN list.
  LimpaClausulaIn(0);
  ui::IGridData* dados = form.DBGrid2->Data();
  for (int registro : form.DBGrid2->SelectedRows()) {
    // Moving the grid's current record is what makes FieldByName below read the selected row.
    dados->SetCurrentRecord(registro);
    InsereClausulaIn(0, form.Q_Pedidos->FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
  }
}

// The copy stays valid after the dataset moves on. Keys are spelled exactly as passed, and reading
// an uncaptured one with [] yields an empty text.
LinhaCarga CapturaLinha(db::TQuery& itens, const std::vector<const char*>& colunas) {
  LinhaCarga linha;
  for (const char* c : colunas) linha[c] = itens.FieldByName(c).AsString();
  return linha;
}

// --- sender and shipper --------------------------------------------------------------

std::string Digitado(const std::string& digitado, const std::string& valor) {
  return core::Trim(digitado).empty() ? valor : digitado;
}

RemetenteEmbarcador ResolveRemetente(const std::string& remetente, const std::string& embarcador,
                                     const std::string& remetenteDigitado, const std::string& embarcadorDigitado) {
  // The test is exact, case included, and looks at the row's sender, never at the typed one.
  if (remetente != kRemetenteFixo.remetente)
    return {Digitado(remetenteDigitado, remetente), Digitado(embarcadorDigitado, embarcador)};
  // The sender may still be blank here and is then filled from the query below. With only a
  // shipper typed, the result is the company's name and the typed shipper.
  RemetenteEmbarcador r{remetenteDigitado, Digitado(embarcadorDigitado, kRemetenteFixo.embarcador)};
  if (core::Trim(remetenteDigitado).empty()) {
    db::TQuery q;
    consulta::Prepara(q, "QryRemetente");
    q.SQL.Add("SELECT Razao_Social FROM KORVA_FIS.EMPRESA WHERE codigo_empresa = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(kRemetenteFixo.empresa);
    r.remetente = consulta::Texto(consulta::Valor(q, "RAZAO_SOCIAL"));
  }
  return r;
}

}  // namespace nf::certificados
