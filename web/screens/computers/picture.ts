// The remote browser's picture: fetched only when its `at` changes, one object URL alive per
// view, and an answer for an older `at` (or after the view went away) released unseen.
import { useEffect, useRef, useState } from 'preact/hooks';
import { endpoints } from '../../core/api';

export function usePicture(computerId: string, at: string | number | undefined): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const shown = useRef<string | null>(null);
  const wanted = useRef<string | number | undefined>(undefined);

  useEffect(() => {
    wanted.current = at;
    if (at === undefined) return;
    let stale = false;
    void endpoints.browserFrameUrl(computerId).then((next) => {
      if (!next) return;
      if (stale || wanted.current !== at) {
        URL.revokeObjectURL(next);
        return;
      }
      if (shown.current) URL.revokeObjectURL(shown.current);
      shown.current = next;
      setUrl(next);
    });
    return () => {
      stale = true;
    };
  }, [computerId, at]);

  useEffect(
    () => () => {
      wanted.current = undefined;
      if (shown.current) URL.revokeObjectURL(shown.current);
      shown.current = null;
    },
    [],
  );

  return at === undefined ? null : url;
}
