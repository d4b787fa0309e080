// The internal hub at /interne: administrator sign-in against the web deployment, then its two panels.
import { LogOut, ShieldCheck } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { connecterAdmin, deconnecterAdmin, sessionAdminValide } from "./admin";
import { lireJetonInterne } from "./jeton";
import { PanneauIa } from "./PanneauIa";
import { PanneauMarche } from "./PanneauMarche";
import { Attente, BOUTON, BOUTON_PRINCIPAL, BoiteErreur, CARTE, CHAMP, classeOngletInterne, EnteteInterne, messageDe } from "./ui";

type OngletHub = "mistral" | "marche";

function CarteConnexion(props: { onConnecte: () => void }) {
  const [identifiant, setIdentifiant] = useState("");
  const [motDePasse, setMotDePasse] = useState("");
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState("");

  const seConnecter = async () => {
    setErreur("");
    setEnCours(true);
    try {
      await connecterAdmin(identifiant.trim(), motDePasse);
      setMotDePasse("");
      props.onConnecte();
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setEnCours(false);
    }
  };
  const surTouche = (e: React.KeyboardEvent) => {
    if (e.key === "Enter") void seConnecter();
  };

  return (
    <section className={`${CARTE} mx-auto mt-10 max-w-sm space-y-3`} aria-label="Connexion administrateur">
      <h2 className="text-lg font-semibold text-slate-100">Connexion administrateur</h2>
      <p className="text-xs text-slate-400">Identifiant et mot de passe définis côté serveur (_config.php).</p>
      <BoiteErreur texte={erreur} />
      <input
        className={CHAMP}
        placeholder="Identifiant"
        autoComplete="username"
        value={identifiant}
        onChange={(e) => setIdentifiant(e.target.value)}
        onKeyDown={surTouche}
      />
      <input
        className={CHAMP}
        type="password"
        placeholder="Mot de passe"
        autoComplete="current-password"
        value={motDePasse}
        onChange={(e) => setMotDePasse(e.target.value)}
        onKeyDown={surTouche}
      />
      <button
        type="button"
        className={`${BOUTON_PRINCIPAL} w-full justify-center`}
        disabled={enCours || !identifiant || !motDePasse}
        onClick={() => void seConnecter()}
      >
        Se connecter
      </button>
    </section>
  );
}

export default function InterneHubPage() {
  const [connecte, setConnecte] = useState(false);
  const [verification, setVerification] = useState(true);
  const [onglet, setOnglet] = useState<OngletHub>("mistral");

  useEffect(() => {
    let actif = true;
    (lireJetonInterne() ? sessionAdminValide() : Promise.resolve(false)).then((valide) => {
      if (!actif) return;
      setConnecte(valide);
      setVerification(false);
    });
    return () => {
      actif = false;
    };
  }, []);

  const seDeconnecter = async () => {
    await deconnecterAdmin();
    // The card is mounted afresh: the identifier is empty again.
    setConnecte(false);
  };

  const classeOnglet = (o: OngletHub) => classeOngletInterne(onglet === o);

  return (
    <div className="min-h-screen bg-slate-950 text-slate-100">
      <EnteteInterne icone={ShieldCheck} titre="Espace interne · administration" explication="Configuration IA et analyses marché. Accès réservé.">
        {connecte && (
          <button type="button" className={BOUTON} onClick={() => void seDeconnecter()}>
            <LogOut size={16} aria-hidden="true" />
            Déconnexion
          </button>
        )}
        <Link to="/" className={BOUTON}>
          App
        </Link>
      </EnteteInterne>
      {connecte && (
        <div role="tablist" className="flex gap-1 border-b border-slate-800 px-6">
          <button type="button" role="tab" aria-selected={onglet === "mistral"} className={classeOnglet("mistral")} onClick={() => setOnglet("mistral")}>
            IA plateforme
          </button>
          <button type="button" role="tab" aria-selected={onglet === "marche"} className={classeOnglet("marche")} onClick={() => setOnglet("marche")}>
            Marché &amp; données
          </button>
        </div>
      )}
      <main className="mx-auto max-w-5xl space-y-4 p-6">
        {verification ? (
          <Attente texte="Vérification de la session…" />
        ) : connecte ? (
          onglet === "mistral" ? (
            <PanneauIa />
          ) : (
            <PanneauMarche />
          )
        ) : (
          <CarteConnexion onConnecte={() => setConnecte(true)} />
        )}
      </main>
    </div>
  );
}
