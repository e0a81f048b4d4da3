// The certificate forms' own routines: "DIVERSOS", RemoveChar and the five
// footer blocks, each footer a table of positions.
#include "certificates/RotinasFormulario.h"

#include "certificates/MolduraImpressao.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

using host::TF_CertificadoInspecao;

std::string RemoveCharTexto(const std::string& linha) {
  std::u32string s = core::ToU32(linha);
  // Trimmed as the original's Trim: blanks and control characters.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= U' ') ++b;
  while (e > b && s[e - 1] <= U' ') --e;
  size_t n = e - b;
  for (size_t i = 0; i < n && i < s.size(); ++i)
    if (s[i] == U'\r' || s[i] == U'\n') s[i] = U' ';
  return core::FromU32(s);
}

// Writes on RDprint1 at Col + the offset.
class Rodape {
public:
  explicit Rodape(TF_CertificadoInspecao& f) : f_(f) {}
  void Put(int linha, int coluna, const std::string& texto, print::TFontes fontes = print::comp17) {
    f_.RDprint1->ImpF(linha, f_.Col + coluna, texto, fontes);
  }
  std::string Campo(const char* nome) const { return f_.Q_RelatorioFrig->FieldByName(nome).AsString(); }
  bool Transferencia() const { return f_.CheckBox2->Checked(); }
  std::string Troca(ui::TEdit* transferencia, const char* coluna) const {
    return Transferencia() ? transferencia->Text() : Campo(coluna);
  }
  std::string Notas() const { return !f_.edit_notas->Text().empty() ? f_.edit_notas->Text() : Campo("NOTAS"); }
  std::string Temperatura() const { return f_.edGrau1->Text() + " " + f_.edGrau2->Text(); }
  std::string Consignatario() const {
    if (!f_.edit_consignatario->Text().empty()) return f_.edit_consignatario->Text();
    return f_.ImprimeDiversos ? "DIVERSOS" : f_.Consignatario_Ini;
  }
  std::string Destino() const {
    if (!f_.edit_destino->Text().empty()) return f_.edit_destino->Text();
    return f_.ImprimeDiversos ? "DIVERSOS" : Campo("DESTINO");
  }
  std::string Vias() const { return FormataVias(static_cast<double>(f_.edVias->Value())); }
  core::TDateTime Hora() const { return f_.AdrockDateTimeEdit3->Time(); }
  // Q_SIF reopened; each SIF after its separator, 5 columns apart.
  void ListaSif(int linha, int coluna, const std::string& separador) {
    f_.Q_SIF->Close();
    f_.Q_SIF->Open();
    int col = f_.Col;
    try {
      for (f_.Q_SIF->First(); !f_.Q_SIF->Eof(); f_.Q_SIF->Next()) {
        Put(linha, coluna, separador + f_.Q_SIF->FieldByName("SIF").AsString());
        f_.Col += 5;
      }
    } catch (...) {
      f_.Col = col;
      throw;
    }
    f_.Col = col;
  }
  // The two 82-character pieces of the item dataset's observation.
  void Observacao(Posicao p1, Posicao p2) {
    std::string obs = Campo("OBSERVACAO_CERTIFICADO");
    if (core::Trim(obs).empty()) return;
    Put(p1.linha, p1.coluna, RemoveChar(f_, core::Trim(core::Copy(obs, 1, 82))));
    obs = core::Delete(obs, 1, 82);
    if (!core::Trim(obs).empty()) Put(p2.linha, p2.coluna, RemoveChar(f_, core::Trim(core::Copy(obs, 1, 82))));
  }
  void TotaisMetodoC() {
    f_.Total_Quantidade = f_.Total_Formulario_Qtde;
    f_.Total_Peso = f_.Total_Formulario_Peso;
  }
  std::string Lugar() const { return AlinhaDireita(Campo("CIDADE"), 24); }
  static std::string DigitoAno(core::TDateTime d) {
    return core::FormatFloat("00", DecompoeDataHora(d).Ano % 10);
  }
  TF_CertificadoInspecao& f_;
};

struct PosicoesGuia {
  Posicao notas, serie, peso, quantidade, temperatura, ponto, remetente, marca, consignatario, origem;
  Posicao listaSifC, rotuloSif, listaSif, embarcador, meio, destino, lacre, hora, viasC, vias, obs1, obs2;
  Posicao lugarC, diaC, mesC, anoC, lugar, dia, mes, ano;
};

const PosicoesGuia kQuelmar = {{23, 25}, {23, 55}, {23, 71}, {23, 92}, {23, 107}, {24, 31}, {24, 95}, {25, 28},
                               {25, 98}, {26, 39}, {26, 52}, {26, 45}, {26, 50}, {26, 97}, {27, 30}, {27, 92},
                               {28, 96}, {28, 40}, {29, 80}, {29, 75}, {30, 15}, {31, 15}, {32, 25}, {32, 77},
                               {32, 95}, {32, 126}, {33, 45}, {33, 86}, {33, 96}, {34, 125}};
const PosicoesGuia kVerrasco = {{23, 25}, {23, 49}, {23, 71}, {23, 92}, {23, 107}, {26, 31}, {26, 95}, {27, 28},
                                {27, 98}, {28, 39}, {28, 52}, {28, 52}, {28, 58}, {28, 97}, {29, 30}, {29, 92},
                                {30, 96}, {31, 40}, {31, 80}, {32, 75}, {32, 15}, {33, 15}, {34, 45}, {34, 90},
                                {34, 100}, {34, 130}, {33, 45}, {33, 86}, {33, 96}, {34, 125}};

void TotaisGuia(TF_CertificadoInspecao& f, const PosicoesGuia& p) {
  Rodape r(f);
  bool c = MetodoC();
  if (c) r.TotaisMetodoC();
  auto put = [&](Posicao pos, const std::string& t, print::TFontes fontes = print::comp17) {
    r.Put(pos.linha, pos.coluna, t, fontes);
  };
  put(p.notas, r.Notas());
  put(p.serie, f.edSerie->Text());
  put(p.peso, FormataPeso(f.Total_Peso));
  put(p.quantidade, FormataQuantidade(f.Total_Quantidade, 9));
  put(p.temperatura, r.Temperatura());
  put(p.ponto, r.Troca(f.edtPontoEmbarque, "PONTO_EMBARQUE"));
  put(p.remetente, r.Troca(f.edtRemetente, "REMETENTE"));
  put(p.marca, r.Troca(f.edtMarca, "MARCA"));
  put(p.consignatario, r.Consignatario());
  if (r.Transferencia())
    put(p.origem, f.edtEstabelecimentoOrigem->Text());
  else if (c)
    put(p.origem, !r.Campo("ESTABELECIMENTO_ORIGEM").empty() ? r.Campo("ESTABELECIMENTO_ORIGEM")
                                                             : r.Campo("MARCA") + " - S.I.F " + r.Campo("SIF"));
  if (c) {
    r.ListaSif(p.listaSifC.linha, p.listaSifC.coluna, ",");
  } else {
    put(p.rotuloSif, "S.I.F.");
    r.ListaSif(p.listaSif.linha, p.listaSif.coluna, " ");
  }
  put(p.embarcador, r.Troca(f.edtEmbarcador, "EMBARCADOR"));
  put(p.meio, r.Campo("MEIO_TRANSPORTE"));
  put(p.destino, r.Destino());
  put(p.lacre, r.Campo("NUMERO_LACRE"));
  if (r.Hora() != 0) put(p.hora, core::TimeToStr(r.Hora()));
  put(c ? p.viasC : p.vias, r.Vias());
  if (c) r.Observacao(p.obs1, p.obs2);
  core::TDateTime hoje = core::Date();
  if (c) {
    put(p.lugarC, r.Lugar(), print::normal);
    put(p.diaC, DiaData(hoje), print::normal);
    put(p.mesC, MesData(hoje), print::normal);
    put(p.anoC, AnoData(hoje), print::normal);
  } else {
    put(p.lugar, r.Lugar(), print::normal);
    put(p.dia, DiaData(hoje), print::normal);
    put(p.mes, MesData(hoje), print::normal);
    put(p.ano, AnoData(hoje), print::normal);
  }
}

}  // namespace

bool MetodoC() { return core::VarToStr(RetornaConfiguracao("calculo_faturamento")) == "METODO_C"; }

void VerificaDiversos(host::TF_CertificadoInspecao& form) {
  if (MetodoC()) {
    form.Consignatario_Ini = form.ConsignatarioImpresso;
    form.Destino_Ini = form.DestinoImpresso;
  }
  form.Consignatario_Fim = form.Q_RelatorioFrig->FieldByName("CONSIGNATARIO").AsString();
  form.Destino_Fim = form.Q_RelatorioFrig->FieldByName("DESTINO").AsString();
  if (form.ChecouDiversos) return;
  form.ImprimeDiversos = form.Consignatario_Ini != form.Consignatario_Fim && form.Destino_Ini != form.Destino_Fim &&
                         form.QuantidadeItens > 1;
  form.ChecouDiversos = true;
}

std::string RemoveChar(const host::TF_CertificadoInspecao&, const std::string& linha) {
  return RemoveCharTexto(linha);
}

std::string RemoveChar(const host::TF_CertificadoInspecaoAvulsa&, const std::string& linha) {
  return RemoveCharTexto(linha);
}

void ImprimeTotaisGuiaTransitoQuelmar(host::TF_CertificadoInspecao& form) { TotaisGuia(form, kQuelmar); }

void ImprimeTotaisGuiaTransitoVerrasco(host::TF_CertificadoInspecao& form) { TotaisGuia(form, kVerrasco); }

void ImprimeTotaisGuiaTransitoDadosCertificado(host::TF_CertificadoInspecao& f) {
  Rodape r(f);
  r.Put(22, 25, r.Notas());
  r.Put(22, 49, f.edSerie->Text());
  r.Put(22, 71, FormataPeso(f.Total_Peso));
  r.Put(22, 92, FormataQuantidade(f.Total_Quantidade, 9));
  r.Put(22, 107, r.Temperatura());
  r.Put(25, 31, r.Campo("PONTO_EMBARQUE"));
  r.Put(25, 95, r.Campo("REMETENTE"));
  r.Put(26, 31, "VERRASCO");
  r.Put(26, 95, r.Consignatario());
  r.Put(28, 31, !r.Campo("ESTABELECIMENTO_ORIGEM").empty() ? r.Campo("ESTABELECIMENTO_ORIGEM")
                                                          : "VERRASCO - S.I.F " + r.Campo("SIF"));
  r.Put(28, 95, r.Campo("EMBARCADOR"));
  r.Put(29, 30, r.Campo("MEIO_TRANSPORTE"));
  r.Put(29, 95, r.Destino());
  r.Put(30, 40, r.Campo("HORA_LACRE"));
  if (r.Hora() != 0) r.Put(31, 40, core::TimeToStr(r.Hora()));
  r.Put(31, 96, r.Campo("NUMERO_LACRE") + " / S.I.F " + r.Campo("SIF"));
  r.Put(33, 71, r.Vias());
  core::TDateTime hoje = core::Date();
  r.Put(36, 48, r.Lugar(), print::normal);
  r.Put(36, 92, DiaData(hoje), print::normal);
  r.Put(36, 104, MesData(hoje), print::normal);
  r.Put(36, 134, Rodape::DigitoAno(hoje), print::normal);
}

void ImprimeTotaisGuiaTransitoPalvera(host::TF_CertificadoInspecao& f) {
  Rodape r(f);
  r.Put(27, 26, r.Notas());
  r.Put(27, 53, f.edSerie->Text());
  r.Put(27, 80, FormataPeso(f.Total_Peso));
  r.Put(27, 101, FormataQuantidade(f.Total_Quantidade, 9));
  r.Put(27, 116, r.Temperatura());
  r.Put(29, 40, r.Campo("PONTO_EMBARQUE"));
  r.Put(29, 104, r.Campo("REMETENTE"));
  r.Put(30, 40, r.Troca(f.edtMarca, "MARCA"));
  r.Put(30, 104, r.Consignatario());
  r.Put(31, 40, !r.Campo("ESTABELECIMENTO_ORIGEM").empty() ? r.Campo("ESTABELECIMENTO_ORIGEM")
                                                          : " - S.I.F " + r.Campo("SIF"));
  r.Put(31, 104, r.Campo("EMBARCADOR"));
  r.Put(32, 39, r.Campo("MEIO_TRANSPORTE"));
  r.Put(32, 104, r.Destino());
  r.Put(33, 49, r.Campo("HORA_LACRE"));
  if (r.Hora() != 0) r.Put(33, 49, core::TimeToStr(r.Hora()));
  r.Put(33, 105, r.Campo("NUMERO_LACRE") + " / S.I.F " + r.Campo("SIF"));
  r.Put(34, 89, r.Vias());
  core::TDateTime hoje = core::Date();
  r.Put(40, 49, r.Lugar(), print::normal);
  r.Put(40, 99, DiaData(hoje), print::normal);
  r.Put(40, 113, MesData(hoje), print::normal);
  r.Put(40, 143, Rodape::DigitoAno(hoje), print::normal);
}

void ImprimeTotaisCertificadoSanitarioVerrasco(host::TF_CertificadoInspecao& f) {
  Rodape r(f);
  bool c = MetodoC();
  bool dados = f.Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
  core::TDateTime data = f.edit_data_emissao->Date() > 0 ? f.edit_data_emissao->Date()
                                                         : f.Q_RelatorioFrig->FieldByName("DATA_EMISSAO").AsDateTime();
  std::string cidadeEmpresa = f.Q_Empresa->FieldByName("CIDADE").AsString();
  if (c) {
    r.TotaisMetodoC();
    r.Put(22, 80, "Totais");
    r.Put(22, 88, FormataPeso(f.Total_Peso));
    r.Put(22, 107, FormataQuantidade(f.Total_Quantidade, 12));
    r.Put(23, 25, r.Notas());
    r.Put(23, 75, f.edSerie->Text());
    r.Put(23, 129, r.Temperatura());
    r.Put(24, 5, f.edObsGeral->Text(), print::expandido);
    r.Put(25, 28, r.Troca(f.edtPontoEmbarque, "PONTO_EMBARQUE"));
    std::string remetente = r.Transferencia()                   ? f.edtRemetente->Text()
                            : !f.edit_remetente->Text().empty() ? f.edit_remetente->Text()
                                                                : r.Campo("REMETENTE");
    r.Put(25, 92, remetente);
    if (dados) r.Put(26, 37, cidadeEmpresa);
    r.Put(27, 103, r.Consignatario());
    r.Put(27, 33, r.Troca(f.edtMarca, "MARCA"));
    if (dados) r.Put(28, 47, "S.I.F. " + r.Campo("SIF"));
    r.Put(27, 52, "S.I.F.");
    r.ListaSif(27, 58, " ");
    r.Put(28, 27, r.Campo("MEIO_TRANSPORTE"));
    r.Put(28, 88, r.Destino());
    r.Observacao({29, 74}, {30, 74});
    if (r.Hora() != 0) r.Put(29, 39, core::TimeToStr(r.Hora()));
    r.Put(30, 20, r.Campo("NUMERO_LACRE"));
    if (f.edVias->Value() > 0) r.Put(31, 93, r.Vias());
    if (!dados) {
      r.Put(33, 71, cidadeEmpresa, print::normal);
      r.Put(33, 109, DiaData(data), print::normal);
      r.Put(33, 121, MesData(data), print::normal);
      r.Put(33, 150, AnoData(data), print::normal);
    } else {
      r.Put(34, 84, DiaData(data), print::normal);
      r.Put(34, 96, MesData(data), print::normal);
      r.Put(34, 125, AnoData(data), print::normal);
    }
    return;
  }
  r.Put(23, 77, FormataPeso(f.Total_Peso));
  r.Put(23, 97, FormataQuantidade(f.Total_Quantidade, 10));
  r.Put(23, 30, r.Notas());
  r.Put(23, 60, f.edSerie->Text());
  r.Put(23, 113, r.Temperatura());
  r.Put(25, 15, f.edObsGeral->Text(), print::expandido);
  if (dados) {
    r.Put(26, 37, cidadeEmpresa);
    r.Put(26, 103, f.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  r.Put(26, 27, r.Transferencia() ? f.edtMarca->Text() : std::string("VERRASCO"));
  r.Put(26, 96, r.Consignatario());
  r.Put(27, 36, r.Troca(f.edtEstabelecimentoOrigem, "ESTABELECIMENTO_ORIGEM"));
  r.Put(27, 93, r.Troca(f.edtEmbarcador, "EMBARCADOR"));
  if (dados) {
    r.Put(28, 47, "S.I.F. " + r.Campo("SIF"));
    r.Put(28, 103, f.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  r.ListaSif(28, 52, " ");
  if (dados)
    r.Put(29, 39, "Rodoviário - " + r.Campo("MEIO_TRANSPORTE"));
  else
    r.Put(29, 35, r.Campo("MEIO_TRANSPORTE"));
  r.Put(29, 96, r.Destino());
  if (r.Hora() != 0) r.Put(30, 47, core::TimeToStr(r.Hora()));
  r.Put(30, 100, r.Campo("NUMERO_LACRE"));
  if (f.edVias->Value() > 0) r.Put(31, 87, r.Vias());
  if (!dados) {
    r.Put(34, 55, cidadeEmpresa, print::normal);
    r.Put(34, 94, DiaData(data), print::normal);
    r.Put(34, 106, MesData(data), print::normal);
    r.Put(34, 135, AnoData(data), print::normal);
  } else {
    r.Put(34, 94, DiaData(data), print::normal);
    r.Put(34, 106, MesData(data), print::normal);
    r.Put(34, 135, AnoData(data), print::normal);
  }
}

}  // namespace nf::certificados
