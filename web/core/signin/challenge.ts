// The proof-key pair of one sign-in: a random secret and the hash sent ahead of it.

function base64url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export interface Challenge {
  secret: string;
  challenge: string;
}

/** 32 random bytes as the secret; the SHA-256 of the secret's text as the challenge. */
export async function makeChallenge(): Promise<Challenge> {
  const secret = base64url(crypto.getRandomValues(new Uint8Array(32)));
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(secret));
  return { secret, challenge: base64url(new Uint8Array(digest)) };
}
