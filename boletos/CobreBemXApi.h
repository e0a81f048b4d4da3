// What an engine library (libcobrebemx.so) exports for the boleto form's
// outside engine (boletos/CobreBemX.h): one entry, CobreBemX_Api, handing
// out a table of plain C calls. Plain C, so that a library built apart from
// the module can answer it.
#pragma once

extern "C" {

#define COBREBEMX_VERSAO_API 1

// A value: tipo 0 empty, 1 text (UTF-8), 2 integer, 3 real, 4 Boolean
// (inteiro 0 or 1).
typedef struct TCobreBemXValor {
  int tipo;
  const char* texto;
  long long inteiro;
  double real;
} TCobreBemXValor;

// Every call but Criar answers 0 on success; otherwise UltimoErro holds the
// engine's text until its next call. documento -1 is the account.
// Texts handed out belong to the engine and last until its next call.
typedef struct TCobreBemXApi {
  int versao;  // COBREBEMX_VERSAO_API
  void* (*Criar)(const char* programa);  // nullptr when the program is unknown
  void (*Liberar)(void* conta);
  const char* (*UltimoErro)(void* conta);
  int (*EscreverPropriedade)(void* conta, int documento, const char* objeto, const char* propriedade,
                             const TCobreBemXValor* valor);
  const char* (*MascaraNossoNumero)(void* conta);  // nullptr on failure
  int (*DocumentosCobrancaClear)(void* conta);
  int (*DocumentosCobrancaAdd)(void* conta, int* documento);
  int (*EnderecosEmailSacadoAdd)(void* conta, int documento, const char* nome, const char* endereco);
  const char* (*NossoNumeroDocumento)(void* conta, int documento);  // nullptr on failure
  int (*ImprimeBoletosSemPreview)(void* conta);
} TCobreBemXApi;

// The library's one entry: "CobreBemX_Api".
typedef const TCobreBemXApi* (*TCobreBemXEntrada)(void);
}
