// The run of the large certificate and permit layouts (see LayoutGrande.h).
#include "certificates/LayoutGrande.h"

#include "certificates/RotinasFormulario.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Prints one certificate or permit run on RDprint1: items, observation text, filler rows and a
// footer on every page. Run drives it: the edible check picks the geometry, the first row of
// Q_RelatorioFrig gives the header values, and b_ rows are held at the foot of the item area for
// the observation. Items, observation lines and filler all advance the same linha_, and NovaPagina
// prints the footer before it resets linha_ and the page sums. The geometry must be chosen before
// anything prints, since positions and footer adjustments depend on it.
constexpr int kMaxLinhasObservacao = 8;

class Execucao {
public:
  Execucao(host::TF_CertificadoInspecao& form, const LayoutGrande& layout) : f_(form), l_(layout) {}

  void Run() {
    if (!l_.paginaAposVerificacao) AjustaPagina();
    comestivel_ = VerificaComestivel(
        f_, LinhasVerificacaoComestivel(l_.estiloComestivel, EscopoComestivel::Pedido, l_.tagComestivel));
    if (l_.paginaAposVerificacao) AjustaPagina();
    g_ = comestivel_ ? &l_.comestivel : &l_.naoComestivel;
    const int N = g_->linhasItens;
    const int primeira = g_->primeiraLinha;

    db::TQuery& itens = *f_.Q_RelatorioFrig;
    itens.First();
    consignatario_ = Resolve(f_.edit_consignatario->Text(), "CONSIGNATARIO");
    remetente_ = Resolve(f_.edit_remetente->Text(), "REMETENTE");
    embarcador_ = Resolve(f_.edit_embarcador->Text(), "EMBARCADOR");
    // A setting that is not empty wins even over a typed edit_remetente.
    if (l_.ambienteRemetente)
      if (std::string fixo = core::Setting(l_.ambienteRemetente, l_.chaveRemetente); !fixo.empty())
        remetente_ = fixo;
    // When several entries match, the last one with a value wins, because each overwrites
    // embarcador_.
    for (const auto& e : l_.embarcadoresFixos)
      if ((e.variantes & Variante()) && itens.FieldByName("CODIGO_EMPRESA").AsInteger() == e.empresa)
        if (std::string fixo = core::Setting(e.ambiente, e.chave); !fixo.empty()) embarcador_ = fixo;
    if (f_.edit_data_emissao->Date() > 0)
      data_ = f_.edit_data_emissao->Date();
    else if (l_.dataEmissaoPadrao)
      data_ = itens.FieldByName("DATA_EMISSAO").AsDateTime();
    else
      data_ = core::Date();

    observacao_ = LeObservacao();
    b_ = LinhasObservacao(static_cast<int>(core::Length(observacao_)), l_.larguraObservacao);
    // The last row that filler may use. With kPalvera (first row 16, 18 rows) and a text of 250
    // characters at width 120, b_ is 3 and limite_ is 16 + 18 - 1 - 3 = 30, so rows 31 to 33 are
    // kept for the text.
    limite_ = primeira + N - 1 - b_;
    linha_ = primeira;

    if (!l_.carimboPorItem)
      CarimbaLotes(EscopoCarimbo::PedidoProduto, l_.tagsCarimbo, LetraDocumento(f_), f_.NumeroDocumento,
                   itens.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(),
                   itens.FieldByName("SEQUENCIAL_PRODUTO").AsInteger());

    while (!itens.Eof()) {
      ++impressos_;
      if (l_.carimboPorItem)
        CarimbaLotes(EscopoCarimbo::PedidoProduto, l_.tagsCarimbo, LetraDocumento(f_), f_.NumeroDocumento,
                     itens.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(),
                     itens.FieldByName("SEQUENCIAL_PRODUTO").AsInteger());
      // The break waits for the next item, so a last item that exactly fills the page opens no
      // empty one after it. It also comes before the sums below, which count this item on the page
      // it prints on.
      if (impressos_ + b_ > N && linha_ - primeira == N) NovaPagina(qbItens);
      ImpF(linha_, g_->colunaDescricao, itens.FieldByName("DESCRICAO").AsString());
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
      ImpF(linha_, g_->colunaPeso, FormataPeso(peso));
      ImpF(linha_, g_->colunaQuantidade, FormataQuantidade(quantidade, 10));
      ImpF(linha_, g_->colunaNaturezaVolume, itens.FieldByName("NATUREZA_VOLUME").AsString());
      quantidadePagina_ += quantidade;
      pesoPagina_ += peso;
      itens.Next();
      ++linha_;
      VerificaDiversos(f_);
      // The first page's observation; the area's rows bound it, so a text
      // longer than the reserved lines goes on with the closing fill.
      if (impressos_ == N - b_ && !observacao_.empty())
        while (!observacao_.empty() && linha_ - primeira < N) LinhaObservacao();
    }

    // Unless the items ended exactly at N - b_, the whole text is loaded again for the last page.
    // With N = 18, b_ = 3 and 20 items, page one holds 15 items and the text, page two 5 items,
    // filler and the text again.
    if (impressos_ != N - b_) {
      observacao_ = LeObservacao();
      // A text that the first reading did not see has no rows yet: reserve
      // them at the foot of the last page, as the first reading would have.
      if (b_ == 0 && !observacao_.empty()) {
        b_ = LinhasObservacao(static_cast<int>(core::Length(observacao_)), l_.larguraObservacao);
        limite_ = primeira + N - 1 - b_;
      }
    }

    // Ends only when the text is used up and the area is full. Items printed past limite_ leave
    // fewer rows than the text needs; the rest then moves to a new page, again below filler.
    while (!(observacao_.empty() && linha_ - primeira >= N)) {
      if (linha_ - primeira >= N) {
        NovaPagina(qbObservacao);
        if (b_ > 0) limite_ = primeira + N - 1 - b_;
      } else if (linha_ <= limite_) {
        ImpF(linha_, g_->colunaDescricao, Replica("x", l_.larguraObservacao));
        ++linha_;
      } else {
        // Once the text has run out this prints an empty piece, which still moves linha_ on and
        // lets the loop end.
        LinhaObservacao();
      }
    }
    Rodape(qbUltima);
  }

private:
  void AjustaPagina() {
    if (!l_.pagina) return;
    auto& p = *f_.RDprint1;
    p.TamanhoQteLPP = l_.pagina->lpp;
    p.TamanhoQteLinhas = l_.pagina->linhas;
    p.TamanhoQteColunas = l_.pagina->colunas;
    p.FonteTamanhoPadrao = l_.pagina->fonte;
  }

  int Variante() const { return comestivel_ ? vrComestivel : vrNaoComestivel; }

  void ImpF(int linha, int coluna, const std::string& texto) {
    f_.RDprint1->ImpF(linha, l_.colunaBase + coluna, texto, print::comp17);
  }

  std::string Resolve(const std::string& edicao, const char* coluna) {
    if (!core::Trim(edicao).empty()) return edicao;
    return f_.Q_RelatorioFrig->FieldByName(coluna).AsString();
  }

  // The outer Trim turns two blank sources into an empty string, which makes b_ 0. The column
  // comes from the cursor's row, so the text can differ between the first and the last item.
  std::string LeObservacao() {
    return core::Trim(core::Trim(f_.Memo1->Text()) + " " +
                      f_.Q_RelatorioFrig->FieldByName("OBSERVACAO_CERTIFICADO").AsString());
  }

  // Takes larguraObservacao characters off the text even when trimming shortens the printed piece,
  // so the line count from LinhasObservacao holds.
  void LinhaObservacao() {
    ImpF(linha_, g_->colunaDescricao, RemoveChar(f_, core::Trim(core::Copy(observacao_, 1, l_.larguraObservacao))));
    observacao_ = core::Delete(observacao_, 1, l_.larguraObservacao);
    ++linha_;
  }

  void NovaPagina(Quebra quebra) {
    Rodape(quebra);
    f_.RDprint1->Novapagina();
    linha_ = g_->primeiraLinha;
    pesoPagina_ = 0;
    quantidadePagina_ = 0;
  }

  // The masks are tested by bit: quebras = 5 covers qbItens (1) and qbUltima (4) but not
  // qbObservacao (2). A negative dadosAjuste accepts every value.
  static bool Vale(int variantes, int quebras, int dadosAjuste, int variante, Quebra quebra, int dados) {
    return (variantes & variante) && (quebras & quebra) && (dadosAjuste < 0 || dadosAjuste == dados);
  }

  // The last matching adjustment wins, so the order of l_.ajustes matters.
  Posicao Pos(Posicao PosicoesRodape::*item, Quebra quebra, int dados, bool digitado) const {
    Posicao p = g_->rodape.*item;
    for (const auto& a : l_.ajustes)
      if (a.item == item && Vale(a.variantes, a.quebras, a.dados, Variante(), quebra, dados) &&
          !(a.semDigitacao && digitado))
        p = a.posicao;
    return p;
  }

  core::TDateTime Data(Quebra quebra, int dados) const {
    core::TDateTime d = data_;
    for (const auto& a : l_.ajustesData)
      if (Vale(a.variantes, a.quebras, a.dados, Variante(), quebra, dados))
        d = a.fonte == FonteData::Hoje ? core::Date() : data_;
    return d;
  }

  // IMPRIME_DADOS_CERTIFICADO, read at each footer when a table depends on it.
  int Dados() const {
    // Layouts without a dados condition do not touch Q_Verifica_Imprime_Dados; the -1 they get
    // matches only entries that accept every value.
    bool usa = false;
    for (const auto& a : l_.ajustes) usa = usa || a.dados >= 0;
    for (const auto& a : l_.ajustesData) usa = usa || a.dados >= 0;
    if (!usa) return -1;
    return f_.Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1 ? 1 : 0;
  }

  // Columns read here come from the cursor's row: at an item break that is the item about to print
  // on the next page, afterwards the last row. remetente_, embarcador_ and consignatario_ were
  // fixed on the first row.
  void Rodape(Quebra quebra) {
    db::TQuery& r = *f_.Q_RelatorioFrig;
    const int dados = Dados();
    auto put = [&](Posicao PosicoesRodape::*item, const std::string& texto, bool digitado = false) {
      Posicao p = Pos(item, quebra, dados, digitado);
      ImpF(p.linha, p.coluna, texto);
    };
    auto coluna = [&](const char* nome) { return r.FieldByName(nome).AsString(); };
    bool transferencia = f_.CheckBox2->Checked();
    using R = PosicoesRodape;

    put(&R::notas, !f_.edit_notas->Text().empty() ? f_.edit_notas->Text() : coluna("NOTAS"));
    put(&R::serie, f_.edSerie->Text());
    put(&R::peso, FormataPeso(pesoPagina_));
    put(&R::quantidade, FormataQuantidade(quantidadePagina_, 10));
    if (f_.edGrau1->Text() != "0") put(&R::temperatura, f_.edGrau1->Text() + " " + f_.edGrau2->Text());
    put(&R::pontoEmbarque, transferencia ? f_.edtPontoEmbarque->Text() : coluna("PONTO_EMBARQUE"));
    put(&R::remetente, transferencia ? f_.edtRemetente->Text() : remetente_);
    put(&R::marca, transferencia ? f_.edtMarca->Text() : coluna("MARCA"));
    // A typed consignee beats DIVERSOS, and DIVERSOS beats the resolved value; the flag passed to
    // put keeps semDigitacao adjustments off typed text.
    bool consignatarioDigitado = !f_.edit_consignatario->Text().empty();
    std::string consignatario = consignatarioDigitado ? f_.edit_consignatario->Text()
                                : f_.ImprimeDiversos   ? std::string("DIVERSOS")
                                                       : consignatario_;
    if (l_.larguraConsignatario > 0 && (consignatarioDigitado || !f_.ImprimeDiversos))
      consignatario = core::Copy(consignatario, 1, l_.larguraConsignatario);
    put(&R::consignatario, consignatario, consignatarioDigitado);
    std::string origem;
    if (transferencia)
      origem = f_.edtEstabelecimentoOrigem->Text();
    else if (!coluna("ESTABELECIMENTO_ORIGEM").empty())
      origem = coluna("ESTABELECIMENTO_ORIGEM");
    else if (l_.origemComSifDigitado && !core::Trim(f_.EdtSIF->Text()).empty())
      origem = "SIF - " + f_.EdtSIF->Text();
    else
      origem = "SIF - " + coluna("SIF");
    put(&R::origem, origem);
    put(&R::embarcador, transferencia ? f_.edtEmbarcador->Text() : embarcador_);
    put(&R::veiculo, "ROD: " + coluna(l_.campoVeiculo.c_str()));
    bool destinoDigitado = !f_.edit_destino->Text().empty();
    put(&R::destino,
        destinoDigitado ? f_.edit_destino->Text() : f_.ImprimeDiversos ? std::string("DIVERSOS") : coluna("DESTINO"),
        destinoDigitado);
    core::TDateTime hora = f_.AdrockDateTimeEdit3->Time();
    if (hora != 0)
      put(&R::horaLacre, core::TimeToStr(hora));
    else if (!l_.horaLacreVazia.empty())
      put(&R::horaLacre, l_.horaLacreVazia);
    put(&R::lacre, coluna("NUMERO_LACRE"));
    double vias = static_cast<double>(f_.edVias->Value());
    if (vias > 0) put(&R::vias, FormataVias(vias));
    put(&R::cidade, AlinhaDireita(f_.Q_Empresa->FieldByName("CIDADE").AsString(), 30));
    core::TDateTime data = Data(quebra, dados);
    put(&R::dia, DiaData(data));
    put(&R::mes, MesData(data));
    put(&R::ano, core::FormatDateTime(l_.formatoAno, data));
  }

  host::TF_CertificadoInspecao& f_;
  const LayoutGrande& l_;
  const Geometria* g_ = nullptr;
  bool comestivel_ = false;
  int linha_ = 0;
  // Counts items over the whole run and is not reset at a page break, so the test for item N - b_
  // holds at most once, on the first page.
  int impressos_ = 0;
  int b_ = 0;
  int limite_ = 0;
  double pesoPagina_ = 0, quantidadePagina_ = 0;
  std::string observacao_;
  std::string consignatario_, remetente_, embarcador_;
  core::TDateTime data_ = 0;
};

}  // namespace

// Rounds up: 250 characters at width 120 give (250 + 119) / 120 = 3 lines, while 1000 give 9, cut
// to 8. The first test also keeps a zero width out of the division.
int LinhasObservacao(int comprimento, int largura) {
  if (comprimento <= 0 || largura <= 0) return 0;
  int b = (comprimento + largura - 1) / largura;
  return b > kMaxLinhasObservacao ? kMaxLinhasObservacao : b;
}

void ImprimeLayoutGrande(host::TF_CertificadoInspecao& form, const LayoutGrande& layout) {
  Execucao(form, layout).Run();
}

}  // namespace nf::certificados
