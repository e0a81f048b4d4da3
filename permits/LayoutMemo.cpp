// The run of the memo-line permits (see LayoutMemo.h).
#include "permits/LayoutMemo.h"

#include "certificates/MolduraImpressao.h"
#include "certificates/RotinasFormulario.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::guias {

namespace {

using namespace certificados;

// Runs a permit described by a LayoutMemo: the layout chooses printer, columns, date source, memo
// treatment and footer, and ExecucaoMemo carries them out. Run reads the header values from the
// first row, prints items and memo lines while linha_ tracks the row, and closes full pages on the
// way. v_ gathers the footer's values and the page's sums, which are cleared at each page change.
// The form's memo may be rewritten during the run, so a guard set up before the first change puts
// it back as the layout asks.
constexpr int kMaximoLinhasPreenchidas = 8;
constexpr int kRepeticoesPreenchimento = 584;

// The memo's text as its control holds it: the lines with a line break
// between them, none after the last.
std::string TextoMemo(const ui::TMemo& memo) {
  std::string texto;
  for (int i = 0; i < memo.Lines.Count(); ++i) {
    if (i > 0) texto += "\r\n";
    texto += memo.Lines[i];
  }
  return texto;
}

class ExecucaoMemo {
public:
  ExecucaoMemo(host::TF_CertificadoInspecao& form, const LayoutMemo& layout)
      : f_(form), l_(layout), p_(layout.impressora == 2 ? *form.RDprint2 : *form.RDprint1) {}

  void Run() {
    // Only settings given by the layout are written; the others stay as the printer has them.
    if (l_.linhasPagina) p_.TamanhoQteLinhas = *l_.linhasPagina;
    if (l_.linhasPorPolegada) p_.TamanhoQteLPP = *l_.linhasPorPolegada;
    if (l_.fontePadrao) p_.FonteTamanhoPadrao = *l_.fontePadrao;
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    itens.First();
    Cabecalho();

    ui::TMemo& memo = *f_.Memo1;
    const std::string anterior = TextoMemo(memo);
    bool concluido = false;
    // Runs on normal return and on an exception alike. An untouched memo is left alone, and a memo
    // the layout wants kept changed is kept only if the run completed; a failed run restores it.
    core::ScopeGuard devolve([&] {
      if (l_.memoAntes == MemoAntes::Intacto) return;
      if (concluido && l_.memoDepois == MemoDepois::Mantido) return;
      memo.SetText(Devolvido(anterior));
    });
    AcrescentaObservacao();
    // Settled while the query is still on its first row, because some sources read the company or
    // issue date from it.
    v_.data = Data();
    if (l_.carimba && !itens.IsEmpty())
      CarimbaLotes(EscopoCarimbo::Selecao, {}, LetraDocumento(f_), f_.NumeroDocumento);
    linha_ = l_.primeiraLinha;

    while (!itens.Eof()) {
      if (Cheia()) FechaPagina(ocItens);
      Imprime(linha_, l_.descricao, itens.FieldByName("DESCRICAO").AsString());
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName(l_.campoQuantidade).AsFloat();
      Imprime(linha_, l_.peso, AlinhaDireita(core::FormatFloat(",0.000", peso), l_.peso.largura));
      Imprime(linha_, l_.quantidade, FormataQuantidade(quantidade, l_.quantidade.largura));
      Imprime(linha_, l_.naturezaVolume, itens.FieldByName(l_.campoNaturezaVolume).AsString());
      v_.quantidadePagina += quantidade;
      v_.pesoPagina += peso;
      itens.Next();
      ++linha_;
      // Sums reach the form after each item, so they are current when the next page footer is
      // printed.
      EntregaSomas();
      VerificaDiversos(f_);
    }

    // Looks at the memo before Preenche runs; afterwards the filler would make it look as if there
    // were text to print.
    if (!Linhas().empty() || !Cheia()) {
      if (Cheia()) FechaPagina(ocObservacao);
      if (linha_ != l_.primeiraLinha) {
        Imprime(linha_, l_.regra, Replica("*", l_.tamanhoRegra));
        ++linha_;
      }
    }

    if (l_.memoAntes == MemoAntes::Preenchido) Preenche();
    const std::vector<std::string> linhas = Linhas();
    for (size_t i = 0; i < linhas.size(); ++i) {
      if (Cheia()) FechaPagina(ocObservacao);
      // The label is printed again at the top of a page, so a continued observation stays
      // recognisable.
      if (i == 0 || linha_ == l_.primeiraLinha) Imprime(linha_, l_.colunaRotulo, l_.rotulo);
      Imprime(linha_, l_.colunaLinha, l_.antesDaLinha + Linha(linhas[i]));
      ++linha_;
    }
    Rodape(ocFinal);

    // Cleared after the last footer, which is still handed the form.
    if (l_.limpaDiversos) {
      f_.ChecouDiversos = false;
      f_.ImprimeDiversos = false;
    }
    // Set as the last step, so an exception anywhere earlier counts as a failed run for the guard.
    concluido = true;
  }

private:
  // With a first row of 12 and 14 item rows, rows 12 to 25 are usable and the page is full once
  // linha_ is 26.
  bool Cheia() const { return linha_ - l_.primeiraLinha >= l_.linhasItens; }

  void Imprime(int linha, const ColunaItem& c, const std::string& texto) { p_.ImpF(linha, c.coluna, texto, c.fontes); }

  std::string Coluna(const char* nome) const { return f_.Q_RelatorioFrig->FieldByName(nome).AsString(); }

  // The header values, from the first row.
  void Cabecalho() {
    // Blanks alone don't count as typed. The trimmed text is used only for the test, so Digitado
    // passes on the text with its outer spaces and DigitadoAparado without them.
    auto digitado = [](ui::TEdit* e) { return !core::Trim(e->Text()).empty(); };
    switch (l_.consignatario) {
      case ConsignatarioMemo::Item: v_.consignatario = Coluna("CONSIGNATARIO"); break;
      case ConsignatarioMemo::Digitado:
        v_.consignatario = digitado(f_.edit_consignatario) ? f_.edit_consignatario->Text() : Coluna("CONSIGNATARIO");
        break;
      case ConsignatarioMemo::DigitadoAparado:
        v_.consignatario =
            digitado(f_.edit_consignatario) ? core::Trim(f_.edit_consignatario->Text()) : Coluna("CONSIGNATARIO");
        break;
    }
    if (l_.entregaSomas) v_.destino = Coluna("DESTINO");
    if (l_.remetenteEmbarcador) {
      v_.remetente = digitado(f_.edit_remetente) ? f_.edit_remetente->Text() : Coluna("REMETENTE");
      v_.embarcador = digitado(f_.edit_embarcador) ? f_.edit_embarcador->Text() : Coluna("EMBARCADOR");
    }
    v_.formatoAno = l_.formatoAno;
    if (l_.ambienteSif) v_.sifPlanta = core::Setting(l_.ambienteSif, l_.chaveSif);
  }

  void AcrescentaObservacao() {
    if (l_.memoAntes != MemoAntes::ComObservacao && l_.memoAntes != MemoAntes::ComObservacaoSemAparar) return;
    const std::string observacao = Coluna("OBSERVACAO_CERTIFICADO");
    if (core::Trim(observacao).empty()) return;
    std::string texto = TextoMemo(*f_.Memo1);
    // The final Trim handles only the outer ends; this one removes blanks between memo and
    // observation. "abc  " and "def" give "abc def" here, and keep the extra blanks in the other
    // mode.
    if (l_.memoAntes == MemoAntes::ComObservacao) texto = core::Trim(texto);
    f_.Memo1->SetText(core::Trim(texto + " " + observacao));
  }

  // The memo filled up with " X" and cut to its first lines; the memo keeps
  // the lines as they print.
  void Preenche() {
    ui::TMemo& memo = *f_.Memo1;
    memo.SetText(core::Trim(TextoMemo(memo)) + ReplicaTexto(" X", kRepeticoesPreenchimento));
    std::vector<std::string> linhas = Linhas();
    // With eight lines or fewer the filled text stays as set. Otherwise the first eight are joined
    // with line breaks, which fixes the breaks at the places where the control wrapped them.
    if (static_cast<int>(linhas.size()) <= kMaximoLinhasPreenchidas) return;
    linhas.resize(kMaximoLinhasPreenchidas);
    std::string texto;
    for (const auto& l : linhas) texto += (texto.empty() ? "" : "\r\n") + l;
    memo.SetText(texto);
  }

  std::string Devolvido(const std::string& anterior) const {
    switch (l_.memoDepois) {
      // Mantido gets here only after a failed run, because the guard returns early when a kept
      // memo's run completed.
      case MemoDepois::Mantido:
      case MemoDepois::Devolvido: return anterior;
      case MemoDepois::DevolvidoAparado: return core::Trim(anterior);
      case MemoDepois::DevolvidoEmUmaLinha: return JuntaLinhas(anterior);
    }
    return anterior;
  }

  // The memo's lines as its control breaks them; a control without a width
  // of its own breaks them to the layout's.
  std::vector<std::string> Linhas() const {
    const ui::TMemo& memo = *f_.Memo1;
    // Without word wrap the width 0 is passed, and neither the control's nor the layout's width
    // applies.
    if (!memo.WordWrap) return memo.DisplayLines(0);
    return memo.DisplayLines(memo.WrapColumns > 0 ? memo.WrapColumns : l_.larguraMemo);
  }

  std::string Linha(const std::string& linha) const {
    switch (l_.linha) {
      case LinhaMemo::Inteira: return linha;
      case LinhaMemo::Cortada: return core::Copy(linha, 1, l_.larguraLinha);
      case LinhaMemo::Justificada: return JustificaTexto(linha, l_.larguraLinha);
    }
    return linha;
  }

  core::TDateTime Data() const {
    const core::TDateTime digitada = f_.edit_data_emissao->Date();
    switch (l_.data) {
      case DataMemo::Hoje: return core::Date();
      case DataMemo::DigitadaOuHoje: return digitada > 0 ? digitada : core::Date();
      case DataMemo::DigitadaOuFaturamento:
        return digitada > 0 ? digitada : DataFaturamento(f_.Q_RelatorioFrig->FieldByName("CODIGO_EMPRESA").AsInteger());
      case DataMemo::DigitadaOuEmissao:
        return digitada > 0 ? digitada : f_.Q_RelatorioFrig->FieldByName("DATA_EMISSAO").AsDateTime();
      case DataMemo::EmissaoAposFaturamento:
        // The billing date only decides which date is used: if there is one, the permit carries
        // the row's issue date, otherwise today's. A typed date is ignored in this mode.
        if (!ConsultaDataFaturamento(f_.Q_RelatorioFrig->FieldByName("CODIGO_EMPRESA").AsInteger()))
          return core::Date();
        return f_.Q_RelatorioFrig->FieldByName("DATA_EMISSAO").AsDateTime();
    }
    return core::Date();
  }

  void EntregaSomas() {
    if (!l_.entregaSomas) return;
    f_.Primeiro_Consignatario = v_.consignatario;
    f_.Primeiro_Destino = v_.destino;
    f_.Soma_Quantidade = v_.quantidadePagina;
    f_.Soma_Peso = v_.pesoPagina;
  }

  void Rodape(Ocasiao ocasiao) {
    // This footer receives nothing but the form, so the sums it can show are those EntregaSomas
    // has put there.
    if (l_.rodapeFormulario) {
      l_.rodapeFormulario(f_);
      return;
    }
    if (l_.somasDoFormularioEmMetodoC && MetodoC()) {
      v_.quantidadePagina = f_.Soma_Quantidade;
      v_.pesoPagina = f_.Soma_Peso;
    }
    ImprimeCelulas(f_, p_, l_.rodape, v_, ocasiao);
  }

  void FechaPagina(Ocasiao ocasiao) {
    // The footer needs the closing page's sums, so they are cleared only after it and the page
    // change.
    Rodape(ocasiao);
    p_.Novapagina();
    linha_ = l_.primeiraLinha;
    v_.pesoPagina = 0;
    v_.quantidadePagina = 0;
    // While items remain, the next one hands over new sums after it prints. Past the last item
    // nothing else would, so the cleared sums are handed over here for the pages that hold only
    // observation.
    if (f_.Q_RelatorioFrig->Eof()) EntregaSomas();
  }

  host::TF_CertificadoInspecao& f_;
  // Held by reference, so the layout has to outlive the run.
  const LayoutMemo& l_;
  print::TRDprint& p_;
  int linha_ = 0;
  ValoresRodape v_;
};

}  // namespace

void ImprimeLayoutMemo(host::TF_CertificadoInspecao& form, const LayoutMemo& layout) {
  ExecucaoMemo(form, layout).Run();
}

}  // namespace nf::guias
