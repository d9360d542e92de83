#pragma once
// TdmSenhaFrm: the rules of a password change, apart from any window so that other front ends
// can drive them. It reads the suite's password policy (company 1, dealership 1), checks the
// current password, the strength of the new one and the history of recent passwords, and
// stores the new password in the suite's stored form (Cript), the form every program of the
// suite reads at sign-in.
//
// The new password, the date of the change, the cleared first-access flag and the history row
// are written in one transaction: either all of them are stored or none.

#include "updater/ClasseGenerica.h"

#include "db/TiposDataSet.h"

class TAplicacao;
class TClientDataSet;
class TdmConexao;
class TdmGeral;

// The password policy of the suite.
class TPreparaSenhaResposta : public TResposta
{
public:
  double ForcaSenha = 0; // required strength: 0 none, 1 medium, 2 strong
  QString UsaControleSenhas = QStringLiteral("N");
  double NroSenhas = 0; // last passwords that may not be reused
  double LimiteSenhas = 0;

  QString ClassName() const override { return QStringLiteral("TPreparaSenhaResposta"); }
  void CamposJson(TCamposJson& Campos) override;
};

class TTrocaSenha : public TObjetoJson
{
public:
  double ForcaSenha = 0;
  double NroSenhas = 0;
  QString UsaControleSenhas;
  QString SenhaAtual;
  QString SenhaNova;

  QString ClassName() const override { return QStringLiteral("TTrocaSenha"); }
  void CamposJson(TCamposJson& Campos) override;
};

class TTrocaSenhaResposta : public TResposta
{
public:
  bool Ok = false;

  QString ClassName() const override { return QStringLiteral("TTrocaSenhaResposta"); }
  void CamposJson(TCamposJson& Campos) override;
};

class TdmSenhaFrm
{
public:
  TdmSenhaFrm(TAplicacao& apl, TdmConexao& con, TdmGeral& geral);
  // Leaves the user dataset in its read-only form when FinalizaMntSenha was not called.
  ~TdmSenhaFrm();
  TdmSenhaFrm(const TdmSenhaFrm&) = delete;
  TdmSenhaFrm& operator=(const TdmSenhaFrm&) = delete;

  // The policy; the user dataset is made writable and opened on the password columns. A policy
  // that cannot be read answers its error with arStop.
  TPreparaSenhaResposta PreparaSenha();
  // Checks and stores the new password of the signed-in user (PreparaSenha first). Refused
  // (arStop) while the policy has not been read; a store that fails answers why, with arRetry.
  TTrocaSenhaResposta TrocaSenha(const TTrocaSenha& pTrocaSenha);
  static const QString sPoliticaNaoLida;
  // The refusal of a current password that does not match the stored one.
  static const QString sSenhaAtualInvalida;
  // Strength level of a password: 0 weak, 1 medium, 2 strong.
  static int ForcadaSenhaFrm(const QString& pSenha);
  // Puts the user dataset back into its read-only form.
  void FinalizaMntSenha();

  // The general module's user dataset the window works on (cdsUsuarioConAlt).
  TClientDataSet* dtsUsuario() const { return cdsPvUsuario; }

private:
  // Stores the edited user row, the first-access flag and the history row in one
  // transaction; True when all were stored.
  bool GravaSenha(int iUsuario, const QString& sSenhaGravada);
  void AbreUsuarios(const QString& sComando);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  TClientDataSet* cdsPvUsuario;
  TDataSetNotifyEvent evPvBeforePost;
  TDataSetNotifyEvent evPvBeforeDelete;
  bool bPvGravavel = false;
  bool bPvPoliticaLida = false;
};
